/*
 * Names report files and checks a path before a report is saved there.
 */
#include "report/ReportFolder.h"

#include "data/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ReportFolder::DefaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("KESTRIX Reports");
}

QString ReportFolder::FileName(const QDateTime& time, int n, const QString& strExtension)
{
    // Hyphens in the time, as Windows allows no colon in a file name.
    const QString strBase = "KESTRIX Report " + time.toString("yyyy-MM-dd HH-mm-ss");
    // For n = 3 the name ends in " (3).xlsx"; 1 or less adds no number.
    return n <= 1 ? strBase + strExtension : QString("%1 (%2)%3").arg(strBase).arg(n).arg(strExtension);
}

QString ReportFolder::AlreadyExists(const QString& strPath)
{
    return QString("%1 already exists").arg(QDir::toNativeSeparators(strPath));
}

QString ReportFolder::TargetProblem(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QString strNative = QDir::toNativeSeparators(strPath);
    if (const QString strName = SafeFile::NameProblem(strPath); !strName.isEmpty())
        return strName;
    // Tested before exists, which follows links and would tell a dangling link as absent.
    if (info.isSymLink())
        return QString("%1 is a symbolic link").arg(strNative);
    // A path that ends in a slash has an empty file name.
    if (info.fileName().isEmpty() || info.isDir())
        return QString("%1 is the name of a folder, not of a file").arg(strNative);
    if (info.exists())
        return AlreadyExists(strPath);
    return {};
}
