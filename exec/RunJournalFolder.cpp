/*
 * Finds the run journals in one folder and picks out those of runs that never ended. Each query
 * lists the folder afresh, so nothing is cached but m_restores, which holds runs accepted for a
 * restore from KeepRestore until TakeRestore.
 */
#include "exec/RunJournalFolder.h"

#include "exec/JournalRecords.h"
#include "exec/RunJournal.h"

#include <QDir>
#include <algorithm>

RunJournalFolder::RunJournalFolder(const QString& strPath)
    : m_strPath(strPath)
{
}

QStringList RunJournalFolder::JournalPaths() const
{
    const QDir folder(m_strPath);
    QStringList paths;
    for (const QString& strName :
         folder.entryList({QStringLiteral("*") + RunJournal::kSuffix}, QDir::Files | QDir::System, QDir::Name))
        paths << folder.absoluteFilePath(strName);
    return paths;
}

std::vector<JournalRun> RunJournalFolder::Runs() const
{
    std::vector<JournalRun> runs;
    for (const QString& strPath : JournalPaths())
        runs.push_back(JournalRun::Read(strPath));
    return runs;
}

JournalRun RunJournalFolder::Find(const QString& strRun) const
{
    // A slash marks a path, read as it stands; anything else is a run's name in this folder, with
    // or without the suffix.
    if (strRun.contains(QLatin1Char('/')))
        return JournalRun::Read(strRun);
    const QString strName = strRun.endsWith(RunJournal::kSuffix) ? strRun : strRun + RunJournal::kSuffix;
    return JournalRun::Read(QDir(m_strPath).absoluteFilePath(strName));
}

std::optional<JournalRun> RunJournalFolder::FindUnfinished(const QString& strFile, const QByteArray& fileSha256) const
{
    if (strFile.isEmpty() || fileSha256.isEmpty())
        return std::nullopt;
    // The paths come sorted by name; reversed, the last name is tried first and wins when several
    // runs are unfinished.
    QStringList paths = JournalPaths();
    std::reverse(paths.begin(), paths.end());
    for (const QString& strPath : paths) {
        // Only the start is read to rule out other files' journals; a whole journal is read just
        // for a match.
        if (!JournalRun::ReadStart(strPath).Ran(strFile, fileSha256))
            continue;
        JournalRun run = JournalRun::Read(strPath);
        if (run.IsUnfinished())
            return run;
    }
    return std::nullopt;
}

bool RunJournalFolder::HasUnfinished(const QString& strFile) const
{
    // Goes by the path without the hash, so it can be true where FindUnfinished, given the hash of
    // a changed file, finds nothing.
    const QStringList paths = JournalPaths();
    return std::any_of(paths.begin(), paths.end(), [&strFile](const QString& strPath) {
        return JournalRun::ReadStart(strPath).m_strSettingFile == strFile && JournalRun::Read(strPath).IsUnfinished();
    });
}

bool RunJournalFolder::SetAside(const JournalRun& run, const QString& strWhy, QString& strError) const
{
    const std::unique_ptr<RunJournal> pJournal = RunJournal::OpenToEnd(run.m_strPath, strError);
    if (!pJournal)
        return false;
    // The journal is closed by one more record, a run end marked as interrupted with the cause;
    // the file stays in the folder.
    if (!pJournal->Append({{JournalRecords::kEvent, JournalRecords::kRunEnded},
                           {JournalRecords::kHow, JournalRecords::kHowInterrupted},
                           {JournalRecords::kCause, strWhy}})) {
        strError = pJournal->ErrorString();
        return false;
    }
    return true;
}

void RunJournalFolder::KeepRestore(const JournalRun& run)
{
    m_restores.insert(run.m_strSettingFile, run);
}

std::optional<JournalRun> RunJournalFolder::TakeRestore(const QString& strFile, const QByteArray& fileSha256)
{
    const auto it = m_restores.constFind(strFile);
    if (it == m_restores.cend())
        return std::nullopt;
    std::optional<JournalRun> run;
    // Copied before the erase, which invalidates the iterator. The entry goes even when the file's
    // bytes no longer match, so a kept run is handed out at most once.
    if (it->Ran(strFile, fileSha256))
        run = *it;
    m_restores.erase(it);
    return run;
}
