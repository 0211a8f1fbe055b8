#include "app/IniFile.h"

#include "app/AppInfo.h"
#include "data/MachineType.h"
#include "data/SafeFile.h"
#include "link/LeadingInt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

constexpr int kValueBufferChars = 520; // values are cut to one less, as ever

constexpr QFileDevice::Permissions kReadOnly =
    QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kWritable = kReadOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser;

QString PreparedFilePath()
{
    CreateFolderPath(IniFolderPath());
    return IniFilePath();
}

// The program writes a few hundred bytes; whatever lies beyond this is not its own.
constexpr qint64 kMaxFileBytes = 64 * 1024;

// Neither profile function reports failures to the user; a configuration
// file that is there but cannot be used is at least named on the console.
void WarnUnusable(const QString& strReason)
{
    qWarning("Configuration file not used, the defaults apply: %s", qPrintable(strReason));
}

// The lines of the file, at most its first kMaxFileBytes; none when it is
// missing or not a regular file (a FIFO, a device), which is never waited on.
QStringList ReadLines(const QString& strPath)
{
    QFile file;
    QString strError;
    if (!SafeFile::OpenForReading(file, strPath, strError)) {
        if (QFileInfo::exists(strPath))
            WarnUnusable(strError);
        return {};
    }
    return QString::fromUtf8(file.read(kMaxFileBytes)).remove(u'\r').split(u'\n');
}

QString SectionName(const QString& strLine)
{
    const QString trimmed = strLine.trimmed();
    if (!trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
        return {};
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

bool IsSection(const QString& strLine)
{
    return !SectionName(strLine).isEmpty();
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the section's header line, or -1.
qsizetype FindSection(const QStringList& lines, const QString& strSection)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (IsSection(lines[i]) && SameName(SectionName(lines[i]), strSection))
            return i;
    }
    return -1;
}

// One past the section's last line.
qsizetype SectionEnd(const QStringList& lines, qsizetype nHeader)
{
    qsizetype i = nHeader + 1;
    while (i < lines.size() && !IsSection(lines[i]))
        ++i;
    return i;
}

// Index of the key's line inside the section, or -1.
qsizetype FindKey(const QStringList& lines, qsizetype nHeader, const QString& strKey)
{
    const qsizetype nEnd = SectionEnd(lines, nHeader);
    for (qsizetype i = nHeader + 1; i < nEnd; ++i) {
        const qsizetype nEqual = lines[i].indexOf(u'=');
        if (nEqual > 0 && SameName(lines[i].left(nEqual).trimmed(), strKey))
            return i;
    }
    return -1;
}

QString Unquoted(QString strValue)
{
    if (strValue.size() >= 2
        && ((strValue.startsWith(u'"') && strValue.endsWith(u'"'))
            || (strValue.startsWith(u'\'') && strValue.endsWith(u'\''))))
        return strValue.mid(1, strValue.size() - 2);
    return strValue;
}

QStringList WithValue(QStringList lines, const QString& strSection, const QString& strKey, const QString& strValue)
{
    // A file ending in a line break splits into a last empty line; drop it while editing.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString strLine = strKey + u'=' + strValue;
    const qsizetype nHeader = FindSection(lines, strSection);
    if (nHeader < 0) {
        lines << u'[' + strSection + u']' << strLine;
        return lines;
    }
    const qsizetype nKey = FindKey(lines, nHeader, strKey);
    if (nKey >= 0) {
        lines[nKey] = strLine;
        return lines;
    }
    qsizetype nInsert = SectionEnd(lines, nHeader);
    while (nInsert > nHeader + 1 && lines[nInsert - 1].trimmed().isEmpty())
        --nInsert;
    lines.insert(nInsert, strLine);
    return lines;
}

bool WriteLines(const QString& strPath, const QStringList& lines, QString& strError)
{
    return SafeFile::ReplaceWith(strPath, lines.join(u'\n').toUtf8() + '\n', strError);
}

} // namespace

QString IniFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/'
           + QLatin1String(AppInfo::kOrganization) + u'/' + QLatin1String(AppInfo::kApplication);
}

QString IniFilePath()
{
    return IniFolderPath() + u'/' + QLatin1String(AppInfo::kApplication) + QStringLiteral(".ini");
}

bool CreateFolderPath(const QString& strPath)
{
    if (strPath.isEmpty())
        return true;
    return QDir().mkpath(strPath);
}

QString IniReadString(const QString& strSection, const QString& strKey, const QString& strDefault)
{
    const QStringList lines = ReadLines(PreparedFilePath());
    const qsizetype nHeader = FindSection(lines, strSection);
    if (nHeader < 0)
        return strDefault;
    const qsizetype nKey = FindKey(lines, nHeader, strKey);
    if (nKey < 0)
        return strDefault;
    const QString& strLine = lines[nKey];
    return Unquoted(strLine.mid(strLine.indexOf(u'=') + 1).trimmed()).left(kValueBufferChars - 1);
}

bool IniWriteString(const QString& strSection, const QString& strKey, const QString& strValue)
{
    const QString strPath = PreparedFilePath();
    if (const QString strProblem = SafeFile::WriteTargetProblem(strPath); !strProblem.isEmpty()) {
        WarnUnusable(strProblem);
        return false;
    }
    // The file is read-only between writes; a missing file simply stays missing here.
    QFile::setPermissions(strPath, kWritable);
    QString strError;
    const bool bWritten = WriteLines(strPath, WithValue(ReadLines(strPath), strSection, strKey, strValue), strError);
    QFile::setPermissions(strPath, kReadOnly);
    if (!bWritten)
        qWarning("Configuration file %s not written, the change is not kept: %s", qPrintable(QDir::toNativeSeparators(strPath)),
                 qPrintable(strError));
    return bWritten;
}

int IniReadMachineType()
{
    return LeadingInt(IniReadString(QLatin1String(kIniSectionMachineType), QLatin1String(kIniKeyMachineType),
                                    QString::number(MachineType::Lux)));
}

void IniWriteMachineType(int nMachineType)
{
    IniWriteString(QLatin1String(kIniSectionMachineType), QLatin1String(kIniKeyMachineType),
                   QString::number(nMachineType));
}
