#pragma once

#include "records/KeptRun.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// The folder of run journals: the runs kept, the unfinished run that may be
// restored for a setting file, and the restores that the operator accepted
// on opening a file, waiting for its next "Test...".
class JournalFolder
{
public:
    explicit JournalFolder(const QString& strPath);

    const QString& Path() const { return m_strPath; }
    // Why the folder cannot be listed: something other than a folder of this
    // user's stands there. Empty when it can, or when there is none yet.
    QString Problem() const;

    // Every journal kept, the oldest first, without its setting; one that
    // could not be read says why (m_strError), one without a readable
    // start is no run (IsRun).
    std::vector<KeptRun> Runs() const;
    // The run named strRun (its name, or the path of a journal file).
    KeptRun Find(const QString& strRun) const;
    // The newest unfinished run of exactly these bytes of this file; none
    // for a document that matches no file.
    std::optional<KeptRun> FindUnfinished(const QString& strFile, const QByteArray& fileSha256) const;
    // Whether any unfinished run was of this file, whatever its bytes: only
    // then is the file's hash worth reading.
    bool HasUnfinished(const QString& strFile) const;

    // Ends an unfinished run that will not be restored again, so that it is
    // offered no more: its last record says it was interrupted, and why. A
    // run held by another process is taken over.
    bool SetAside(const KeptRun& run, const QString& strWhy, QString& strError) const;

    void KeepRestore(const KeptRun& run);
    bool HasRestore(const QString& strFile) const { return m_restores.contains(strFile); }
    // The restore kept for these bytes of this file, if any; it is kept no more.
    std::optional<KeptRun> TakeRestore(const QString& strFile, const QByteArray& fileSha256);

private:
    // The journal files, in the order their runs started.
    QStringList JournalPaths() const;

    QString m_strPath;
    QHash<QString, KeptRun> m_restores; // by setting file
};
