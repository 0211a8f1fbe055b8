#include "app/KestrixMain.h"

#include "app/AppInfo.h"
#include "app/CKestrixApp.h"
#include "app/TerminationSignals.h"
#include "data/SafeFile.h"
#include "run/RunGuard.h"

#include <QApplication>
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

    // The display's link breaking ends the process from inside the window
    // system's code with exit(): a run under way still stops on the way out.
    std::atexit([] { RunGuard::StopAllAtExit(RunGuard::kCauseDisplayLost); });

    CKestrixApp app;
    if (!app.InitInstance(qapp.arguments().mid(1)))
        return 0;
    QObject::connect(&app, &CKestrixApp::Started, [](bool bGoesOn) {
        if (!bGoesOn)
            QCoreApplication::exit(0);
    });
    const int nResult = app.QuitStatus() ? *app.QuitStatus() : QApplication::exec();
    app.ExitInstance();
    return nResult;
}
