#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <memory>

// The file of one run's journal, written record by record: each record has
// reached the disk (written and synced) when Append returns. The file is a
// new one of this user alone in the journal folder, named so that runs sort
// by the time they started; while it is open it is locked, so that nobody
// takes a run that goes on for an unfinished one.
class JournalWriter
{
public:
    static inline const QString kSuffix = QStringLiteral(".journal");

    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // A new journal in strFolder (made a private folder if need be), named
    // after time; none, with the reason, when it cannot be made.
    static std::unique_ptr<JournalWriter> Create(const QString& strFolder, const QDateTime& time, QString& strError);
    // An existing journal, to add records at its end; none, with the reason,
    // when it cannot be opened or another program writes it.
    static std::unique_ptr<JournalWriter> OpenToEnd(const QString& strPath, QString& strError);

    // Whether another open journal holds the lock of the file at strPath.
    static bool IsLocked(const QString& strPath);

    // Writes the record, with the time now unless it has a "time" of its
    // own, and syncs it; false, with the reason in ErrorString, when it did
    // not reach the disk.
    bool Append(QJsonObject record);
    // The record that ends a run, {"event": "run-ended", "how": szHow,
    // "cause": szCause, "time": now}, written and synced with plain system
    // calls only: on the way out of exit(), where the libraries may be gone.
    // szHow and szCause are plain ASCII without quotes or backslashes.
    bool AppendEndAtExit(const char* szHow, const char* szCause);

    QString FilePath() const { return m_strPath; }
    QString ErrorString() const { return m_strError; }

private:
    JournalWriter(int fd, const QString& strPath, bool bLineOpen);
    bool WriteAll(const char* pBytes, size_t nBytes);
    bool WriteLine(const char* pBytes, size_t nBytes);

    int m_fd = -1;
    QString m_strPath;
    QString m_strError;
    bool m_bLineOpen = false; // the file ends inside a line: a record cut short
    int m_nErrno = 0;         // of the last write that failed
};
