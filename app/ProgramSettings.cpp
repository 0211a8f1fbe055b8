/*
 * Checks the settings file before anything uses it and reports whether changes reached it. Open
 * runs Problem on the path and hands out a QSettings only when that finds nothing wrong. Write
 * builds on Open, lets the callback change the values and leaves the result to Kept. Each Open
 * checks the file anew and returns an object the caller owns.
 */
#include "app/ProgramSettings.h"

#include "app/AppInfo.h"
#include "data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Why the file at strPath cannot be used; empty when it can, or is not there yet.
QString Problem(const QString& strPath)
{
    const QString strNative = QDir::toNativeSeparators(strPath);
    struct stat st {};
    // stat follows links, so a link to a regular file passes. A missing file is no problem, as
    // QSettings creates it when values are first written.
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("%1: %2").arg(strNative, SafeFile::SystemError(errno));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("%1 is not a regular file.").arg(strNative);
    // A file of exactly kMaxBytes, 1048576 bytes, still passes.
    if (st.st_size > ProgramSettings::kMaxBytes)
        return QStringLiteral("%1 is larger than %2 bytes.").arg(strNative).arg(ProgramSettings::kMaxBytes);
    return {};
}

void TellOnce(const QString& strProblem)
{
    // Lasts as long as the process and is keyed by the whole text, so a different problem is still
    // told.
    static QSet<QString> told;
    if (told.contains(strProblem))
        return;
    told.insert(strProblem);
    qWarning("Settings file not used, the defaults apply: %s", qPrintable(strProblem));
}

} // namespace

QString ProgramSettings::FilePath()
{
    return QStringLiteral("%1/%2/%3.conf")
        .arg(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
             QLatin1String(AppInfo::kOrganization), QLatin1String(AppInfo::kApplication));
}

std::unique_ptr<QSettings> ProgramSettings::Open()
{
    const QString strPath = FilePath();
    if (const QString strProblem = Problem(strPath); !strProblem.isEmpty()) {
        TellOnce(strProblem);
        return nullptr;
    }
    return std::make_unique<QSettings>(strPath, QSettings::IniFormat);
}

bool ProgramSettings::Write(const std::function<void(QSettings&)>& change, QString& strError)
{
    const std::unique_ptr<QSettings> pProfile = Open();
    if (!pProfile) {
        // Open returns no reason, so the file is checked again to get one.
        strError = Problem(FilePath());
        return false;
    }
    change(*pProfile);
    return Kept(*pProfile, strError);
}

bool ProgramSettings::Kept(QSettings& settings, QString& strError)
{
    // QSettings holds changes back and reports write errors only through status(), so sync has to
    // come before the check.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    strError = QStringLiteral("%1 could not be written.").arg(QDir::toNativeSeparators(settings.fileName()));
    return false;
}
