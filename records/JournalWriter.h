#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

// The file of one run's journal, written record by record: each record has
// reached the disk (written and synced) when Append returns. The file is a
// new one of this user alone in the journal folder, named so that runs sort
// by the time they started; while it is open it is locked, so that nobody
// takes a run that goes on for an unfinished one. A record is never glued to
// bytes that someone else left at the end of the file: they are set apart
// on a line of their own first. Every record is linked to the one before it
// (JournalChain).
class JournalWriter
{
public:
    static inline const QString kSuffix = QStringLiteral(".journal");
    // A journal that lost records has an empty file of this suffix beside it
    // (run-NAME.incomplete): it takes no room, so it can be made on a full disk.
    static inline const QString kIncompleteSuffix = QStringLiteral(".incomplete");

    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // A new journal in strFolder (made a private folder if need be), named
    // strKind-TIME-NN.journal after time, that holds the records of start
    // from the moment it bears its name: they are written under a hidden
    // name first, so a journal cut short in its start is never listed (and
    // is removed by the next). The start's run-started (or plan-started)
    // records get the run's identity, which the chain starts from. None,
    // with the reason, when it cannot be made or its start does not reach
    // the disk.
    static std::unique_ptr<JournalWriter> Create(const QString& strFolder, const QDateTime& time,
                                                 const QList<QJsonObject>& start, QString& strError,
                                                 const QString& strKind = QStringLiteral("run"));
    // An existing journal, to add records at its end; none, with the reason,
    // when it cannot be opened or another program writes it. bTakeOver: its
    // lock is held by a process that is not its writer, and it is written all the same.
    // chainHead: the hash of its last whole record (JournalChain::Head), empty
    // for a journal without a chain, whose records stay unlinked.
    static std::unique_ptr<JournalWriter> OpenToEnd(const QString& strPath, const QByteArray& chainHead,
                                                    QString& strError, bool bTakeOver = false);

    // The mark of the journal at strJournal that says records are missing.
    static QString IncompleteMarkPath(const QString& strJournal);

    // Writes the record, with the time now unless it has a "time" of its
    // own, and syncs it; false, with the reason in ErrorString, when it did
    // not reach the disk.
    bool Append(QJsonObject record);
    // The record that ends a run, {"event": "run-ended", "how": szHow,
    // "cause": szCause, "time": now}, written and synced with plain system
    // calls only: on the way out of exit(), where the libraries may be gone.
    // szHow and szCause are plain ASCII without quotes or backslashes.
    bool AppendEndAtExit(const char* szHow, const char* szCause);
    // Marks the journal as missing records; false when even that failed.
    bool MarkIncomplete();

    QString FilePath() const { return m_strPath; }
    QString ErrorString() const { return m_strError; }
    // The hash of the last record written: after the run's end, its seal.
    QByteArray ChainHead() const { return QByteArray(m_szLink); }

private:
    JournalWriter(int fd, const QString& strPath, qint64 nEnd);
    // Gives the journal written under a hidden name its name after time.
    bool Publish(const QString& strFolder, const QString& strKind, const QDateTime& time, QString& strError);
    bool WriteAll(const char* pBytes, size_t nBytes);
    bool WriteLine(const char* pBytes, size_t nBytes);
    bool SetApartForeignTail();
    void SetLink(const char* szHex);
    // Whether the file ends with the whole record whose hash is head.
    static bool EndsWithRecord(int fd, QByteArrayView head);

    int m_fd = -1;
    QString m_strPath;
    QString m_strError;
    qint64 m_nEnd = -1; // where the last whole record written ends; -1 before one
    int m_nErrno = 0;   // of the last write that failed
    // The next record links past lines that are no records, and says so.
    bool m_bPassesOver = false;
    // What the next record links to, in hexadecimal; empty for an unchained
    // journal. Plain, for the way out of exit().
    char m_szLink[65] = {};
};
