#include "app/cli/OpenWithDesktop.h"

#include <QFileInfo>
#include <QProcess>

// The path is one argument, never shell text, and being absolute it cannot
// pass for an option.
bool OpenWithDesktop(const QString& strPath)
{
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(strPath).absoluteFilePath()});
}
