#include "report/OpenWithDesktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

bool OpenWithDesktop(const QString& strPath)
{
    const QString strAbsolute = QFileInfo(strPath).absoluteFilePath();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(strAbsolute));
    // A console program has no platform services; ask the desktop's opener
    // directly. The path is one argument, never shell text, and being
    // absolute it cannot pass for an option.
    return QProcess::startDetached("xdg-open", {strAbsolute});
}
