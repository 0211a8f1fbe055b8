// kestrix: the KESTRIX control program.
#include "app/CKestrixApp.h"
#include "data/SafeFile.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    SafeFile::IgnoreFileSizeLimitSignal();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KESTRIX"));
    QApplication::setOrganizationName(QStringLiteral("Orvantec"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.1.0"));
    QApplication::setDesktopFileName(QStringLiteral("kestrix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kestrix.svg")));

    CKestrixApp app;
    if (!app.InitInstance(qapp.arguments().mid(1)))
        return 0;
    const int nResult = QApplication::exec();
    app.ExitInstance();
    return nResult;
}
