#include "app/KestrixMain.h"

#include "app/AppInfo.h"
#include "app/CKestrixApp.h"
#include "app/TerminationSignals.h"
#include "data/SafeFile.h"
#include "run/RunGuard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void NameApplication()
{
    QCoreApplication::setApplicationName(QLatin1String(AppInfo::kApplication));
    QCoreApplication::setOrganizationName(QLatin1String(AppInfo::kOrganization));
    QCoreApplication::setApplicationVersion(QLatin1String(AppInfo::kVersion));
}

// Parsed before the instance lock and the port search: --help and
// --version leave at once.
QStringList ParseCommandLine(const QCoreApplication& application)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The KESTRIX control program: writes, keeps and runs the test settings of the KESTRIX fast "
        "transient / burst immunity test generator. It searches the serial ports for the instrument, "
        "then opens FILE or a new setting.\n"
        "The serial ports searched are the system's, in name order, or the colon-separated device "
        "paths in the environment variable KESTRIX_PORTS."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A setting file (.ksx) to open."),
                                 QStringLiteral("[FILE]"));
    parser.process(application);
    return parser.positionalArguments();
}

// Printing the help or the version needs no display.
bool OnlyPrints(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all" || arg == "--version" || arg == "-v")
            return true;
    }
    return false;
}

// Without one, Qt's window system aborts the process with a core dump. A
// platform named in QT_QPA_PLATFORM is Qt's to judge.
bool HasDisplay()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int KestrixMain(int argc, char** argv)
{
    // Before anything else: making the application alone can take a while.
    if (const QString strProblem = TerminationSignals::Install(std::nullopt); !strProblem.isEmpty()) {
        std::fprintf(stderr, "kestrix: %s.\n", qPrintable(strProblem));
        return 1;
    }
    SafeFile::IgnoreFileSizeLimitSignal();
    NameApplication();
    if (OnlyPrints(argc, argv)) {
        QCoreApplication core(argc, argv);
        ParseCommandLine(core); // prints and leaves
        return 0;
    }
    if (!HasDisplay()) {
        std::fputs("kestrix: there is no display to open the window on (DISPLAY is not set).\n"
                   "kestrix-cli runs the instrument, its records and its reports without one.\n",
                   stderr);
        return 1;
    }
    QApplication qapp(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("kestrix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrix.svg")));
    const QStringList files = ParseCommandLine(qapp);

    // The display's link breaking ends the process from inside the window
    // system's code with exit(): a run under way still stops on the way out.
    std::atexit([] { RunGuard::StopAllAtExit(RunGuard::kCauseDisplayLost); });

    CKestrixApp app;
    if (!app.InitInstance(files))
        return 0;
    QObject::connect(&app, &CKestrixApp::Started, [](bool bGoesOn) {
        if (!bGoesOn)
            QCoreApplication::exit(0);
    });
    const int nResult = app.QuitStatus() ? *app.QuitStatus() : QApplication::exec();
    app.ExitInstance();
    return nResult;
}
