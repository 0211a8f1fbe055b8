#include "report/ReportFolder.h"

#include <QDir>
#include <QStandardPaths>

QString ReportFolder::DefaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("KESTRIX Reports");
}

QString ReportFolder::FileName(const QDateTime& time, int n)
{
    const QString strBase = "KESTRIX Report " + time.toString("yyyy-MM-dd HH-mm-ss");
    return n <= 1 ? strBase + ".xlsx" : QString("%1 (%2).xlsx").arg(strBase).arg(n);
}
