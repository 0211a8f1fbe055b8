/*
 * Lists the journals of one folder and tells from their contents which runs are kept, which one is
 * unfinished and which restore is waiting. Questions about runs go to the disk each time through
 * JournalReader, and the searches for an unfinished run read just the start of a journal before
 * deciding to read more. SetAside is the method that writes to a journal. The restores live in
 * memory: KeepRestore puts one in under its setting file, and TakeRestore hands it out once.
 */
#include "records/JournalFolder.h"

#include "records/JournalReader.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"

#include "data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

JournalFolder::JournalFolder(const QString& strPath)
    : m_strPath(strPath)
{
}

// Read as the bytes the names are, so that a name that is no text is
// listed too (and told when read), not passed over.
QStringList JournalFolder::JournalPaths() const
{
    QStringList paths;
    DIR* pDir = ::opendir(QFile::encodeName(m_strPath).constData());
    // An unreadable folder gives the same empty list as an empty one; Problem tells the two apart.
    if (!pDir)
        return paths;
    const QByteArray suffix = QFile::encodeName(JournalWriter::kSuffix);
    const QDir folder(m_strPath);
    while (const dirent* pEntry = ::readdir(pDir)) {
        const QByteArrayView name(pEntry->d_name);
        // The size test leaves out a file whose whole name is the suffix.
        if (name.endsWith(suffix) && name.size() > suffix.size())
            paths << folder.absoluteFilePath(QFile::decodeName(pEntry->d_name));
    }
    ::closedir(pDir);
    // readdir promises no order, and FindUnfinished relies on this one to go from the newest name
    // back.
    paths.sort();
    return paths;
}

QString JournalFolder::Problem() const
{
    const QString strNative = QDir::toNativeSeparators(m_strPath);
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is told as no folder. A missing
    // folder is no problem.
    if (::lstat(QFile::encodeName(m_strPath).constData(), &st) != 0)
        return errno == ENOENT ? QString() : QStringLiteral("%1: %2").arg(strNative, SafeFile::SystemError(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder.").arg(strNative);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user.").arg(strNative);
    if (::access(QFile::encodeName(m_strPath).constData(), R_OK | X_OK) != 0)
        return QStringLiteral("%1: %2").arg(strNative, SafeFile::SystemError(errno));
    return {};
}

std::vector<KeptRun> JournalFolder::Runs() const
{
    std::vector<KeptRun> runs;
    for (const QString& strPath : JournalPaths())
        runs.push_back(JournalReader::ReadSummary(strPath));
    return runs;
}

KeptRun JournalFolder::Find(const QString& strRun) const
{
    // A slash marks the path of a journal, which is read as given; anything else is a name inside
    // this folder.
    if (strRun.contains(QLatin1Char('/')))
        return JournalReader::Read(strRun);
    const QString strName = strRun.endsWith(JournalWriter::kSuffix) ? strRun : strRun + JournalWriter::kSuffix;
    return JournalReader::Read(QDir(m_strPath).absoluteFilePath(strName));
}

std::optional<KeptRun> JournalFolder::FindUnfinished(const QString& strFile, const QByteArray& fileSha256) const
{
    if (strFile.isEmpty() || fileSha256.isEmpty())
        return std::nullopt;
    QStringList paths = JournalPaths();
    std::reverse(paths.begin(), paths.end());
    for (const QString& strPath : paths) {
        if (!JournalReader::ReadStart(strPath).Ran(strFile, fileSha256))
            continue;
        KeptRun run = JournalReader::Read(strPath);
        // A finished run of the same bytes does not end the search, so an older unfinished one is
        // still found.
        if (run.IsUnfinished())
            return run;
    }
    return std::nullopt;
}

bool JournalFolder::HasUnfinished(const QString& strFile) const
{
    const QStringList paths = JournalPaths();
    return std::any_of(paths.begin(), paths.end(), [&strFile](const QString& strPath) {
        // The start is compared first, so that journals of other files are not read through.
        return JournalReader::ReadStart(strPath).m_strSettingFile == strFile
               && JournalReader::ReadSummary(strPath).IsUnfinished();
    });
}

bool JournalFolder::SetAside(const KeptRun& run, const QString& strWhy, QString& strError) const
{
    const std::unique_ptr<JournalWriter> pJournal = JournalWriter::OpenToEnd(run.m_strPath, run.m_chain.Head(), strError, run.IsHeld());
    if (!pJournal)
        return false;
    if (!pJournal->Append({{JournalRecords::kEvent, JournalRecords::kRunEnded},
                           {JournalRecords::kHow, JournalRecords::kHowInterrupted},
                           {JournalRecords::kCause, strWhy}})) {
        strError = pJournal->ErrorString();
        return false;
    }
    return true;
}

void JournalFolder::KeepRestore(const KeptRun& run)
{
    // A second restore for the same setting file replaces the first.
    m_restores.insert(run.m_strSettingFile, run);
}

std::optional<KeptRun> JournalFolder::TakeRestore(const QString& strFile, const QByteArray& fileSha256)
{
    const auto it = m_restores.constFind(strFile);
    if (it == m_restores.cend())
        return std::nullopt;
    std::optional<KeptRun> run;
    if (it->Ran(strFile, fileSha256))
        run = *it;
    // The entry goes even when the bytes did not match, so a restore of other contents is not
    // offered later. The run was copied above because erasing invalidates the iterator.
    m_restores.erase(it);
    return run;
}
