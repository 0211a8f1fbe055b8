#include "app/KestrixMain.h"

#include "app/AppInfo.h"
#include "app/CKestrixApp.h"
#include "app/TerminationSignals.h"
#include "data/SafeFile.h"
#include "run/RunGuard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstdlib>

int KestrixMain(int argc, char** argv)
{
    // Before anything else: making the application alone can take a while.
    TerminationSignals::Install(std::nullopt);
    SafeFile::IgnoreFileSizeLimitSignal();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QLatin1String(AppInfo::kApplication));
    QApplication::setOrganizationName(QLatin1String(AppInfo::kOrganization));
    QApplication::setApplicationVersion(QLatin1String(AppInfo::kVersion));
    QApplication::setDesktopFileName(QStringLiteral("kestrix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrix.svg")));

    // Parsed before the instance lock and the port search: --help and
    // --version leave at once.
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
    parser.process(qapp);

    // The display's link breaking ends the process from inside the window
    // system's code with exit(): a run under way still stops on the way out.
    std::atexit([] { RunGuard::StopAllAtExit(RunGuard::kCauseDisplayLost); });

    CKestrixApp app;
    if (!app.InitInstance(parser.positionalArguments()))
        return 0;
    QObject::connect(&app, &CKestrixApp::Started, [](bool bGoesOn) {
        if (!bGoesOn)
            QCoreApplication::exit(0);
    });
    const int nResult = app.QuitStatus() ? *app.QuitStatus() : QApplication::exec();
    app.ExitInstance();
    return nResult;
}
