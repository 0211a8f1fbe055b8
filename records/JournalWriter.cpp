/*
 * Writes a journal as checked lines of JSON, each synced and linked by hash to the one before it.
 * A new journal is written whole under a hidden name and then published under its lasting one,
 * while an existing journal is opened with the hash its next record must link to. Both append
 * paths, the usual one and the one for the way out of exit(), go through the same line writer,
 * which first ends any foreign tail. They share the descriptor, the end of the last record, the
 * current link and the passes-over flag. Link and flag move on only once a record is written and
 * synced, so a failed write leaves them as they were.
 */
#include "records/JournalWriter.h"

#include "data/SafeFile.h"
#include "records/FileLock.h"
#include "records/JournalChain.h"
#include "records/JournalLine.h"
#include "records/JournalRecords.h"
#include "data/Sha256.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a journal that another program writes is waited for: a report
// holds it only while it records its number.
constexpr int kHoldWaitMs = 5000;

// Journals started in one millisecond get the numbers 01, 02, ...
constexpr int kMaxNamesPerTime = 99;

QString TimeText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd-HHmmss.zzz'Z'"));
}

// The number is padded to two digits (7 gives 07), so that names of the same millisecond still
// sort in the order they were given out.
QString FileName(const QString& strKind, const QDateTime& time, int n)
{
    return QStringLiteral("%1-%2-%3%4")
        .arg(strKind, TimeText(time))
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(JournalWriter::kSuffix);
}

// A journal while its start is written: hidden, and never a journal's name.
const QString kStartingSuffix = QStringLiteral(".starting");

// The random part keeps two programs that start a journal in the same millisecond from choosing
// the same hidden name.
QString StartingName(const QDateTime& time)
{
    return QStringLiteral(".run-%1-%2%3")
        .arg(TimeText(time))
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
        .arg(kStartingSuffix);
}

// What tells this run from every other: where and when it started, and a random number.
QString Identity(const QDateTime& time)
{
    return QStringLiteral("%1 %2 %3")
        .arg(time.toUTC().toString(Qt::ISODateWithMs))
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Starts of journals that a kill cut short, which nobody writes any more.
void RemoveCutStarts(const QString& strFolder)
{
    // A start still being written is locked by its writer, so getting the lock here shows that the
    // file was left behind. Without that test, another program's journal could vanish before it is
    // published. Files that cannot be opened or locked are left alone.
    const QDir folder(strFolder);
    for (const QString& strName :
         folder.entryList({QStringLiteral("*") + kStartingSuffix}, QDir::Files | QDir::Hidden | QDir::System)) {
        QString strError;
        const int fd = SafeFile::OpenForAppending(folder.filePath(strName), strError);
        if (fd >= 0 && FileLock::TryLock(fd))
            ::unlink(QFile::encodeName(folder.filePath(strName)).constData());
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace

JournalWriter::JournalWriter(int fd, const QString& strPath, qint64 nEnd)
    : m_fd(fd), m_strPath(strPath), m_nEnd(nEnd)
{
}

// The lock lasts only while the file is open, so from here on others see the journal as one that
// nobody writes.
JournalWriter::~JournalWriter()
{
    ::close(m_fd);
}

std::unique_ptr<JournalWriter> JournalWriter::Create(const QString& strFolder, const QDateTime& time,
                                                     const QList<QJsonObject>& start, QString& strError,
                                                     const QString& strKind)
{
    const QFileInfo folder(strFolder);
    // The parents are made as ordinary folders; only the journal folder itself is made private.
    // mkpath gives no reason when it fails, which is why an empty strError gets a text below.
    if (!QDir().mkpath(folder.absolutePath()) || !SafeFile::MakePrivateFolder(folder.absoluteFilePath(), strError)) {
        if (strError.isEmpty())
            strError = QStringLiteral("%1 could not be made.").arg(QDir::toNativeSeparators(folder.absolutePath()));
        return nullptr;
    }
    RemoveCutStarts(strFolder);
    const QString strStarting = QDir(strFolder).absoluteFilePath(StartingName(time));
    const int fd = SafeFile::CreateNewFile(strStarting, strError);
    if (fd < 0)
        return nullptr;
    FileLock::TryLock(fd); // nobody else knows the file yet
    // From here the writer owns fd and closes it on each return. The end is 0 because the file is
    // new and empty.
    std::unique_ptr<JournalWriter> pJournal(new JournalWriter(fd, strStarting, 0));
    const QString strIdentity = Identity(time);
    // The first record has no predecessor, so it links to the hash of the identity. The same
    // identity is put into the start records below, which lets a reader work out that first link
    // from the journal itself.
    pJournal->SetLink(JournalChain::Hash(strIdentity.toUtf8()).constData());
    for (QJsonObject record : start) {
        const QJsonValue event = record.value(JournalRecords::kEvent);
        if (event == JournalRecords::kRunStarted || event == JournalRecords::kPlanStarted)
            record.insert(JournalRecords::kRun, strIdentity);
        // A failed start gives up the whole journal: the hidden file is removed and no journal
        // name has been used up.
        if (!pJournal->Append(record)) {
            strError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(strFolder), pJournal->ErrorString());
            ::unlink(QFile::encodeName(strStarting).constData());
            return nullptr;
        }
    }
    if (!pJournal->Publish(strFolder, strKind, time, strError)) {
        ::unlink(QFile::encodeName(strStarting).constData());
        return nullptr;
    }
    return pJournal;
}

// Tries the numbers from 01 until a name is free. The descriptor stays open throughout, so the
// writer goes on with the same file under its new name. A taken name only leads to the next
// number; another failure ends the search at once.
bool JournalWriter::Publish(const QString& strFolder, const QString& strKind, const QDateTime& time,
                            QString& strError)
{
    for (int n = 1; n <= kMaxNamesPerTime; ++n) {
        const QString strPath = QDir(strFolder).absoluteFilePath(FileName(strKind, time, n));
        switch (SafeFile::Publish(m_strPath, strPath, strError)) {
        case SafeFile::NAME_TAKEN:
            continue;
        case SafeFile::PUBLISH_FAILED:
            strError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(strPath), strError);
            return false;
        case SafeFile::PUBLISHED:
            break;
        }
        m_strPath = strPath;
        // The name too must survive a crash, or the next start takes the journal for a cut one.
        const int fdFolder = ::open(QFile::encodeName(strFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // A folder that cannot be opened or synced is not reported as a failure, since the journal
        // already bears its name.
        if (fdFolder >= 0) {
            ::fsync(fdFolder);
            ::close(fdFolder);
        }
        return true;
    }
    strError = QStringLiteral("no free journal name is left in %1").arg(QDir::toNativeSeparators(strFolder));
    return false;
}

std::unique_ptr<JournalWriter> JournalWriter::OpenToEnd(const QString& strPath, const QByteArray& chainHead,
                                                        QString& strError, bool bTakeOver)
{
    const int fd = SafeFile::OpenForAppending(strPath, strError);
    if (fd < 0)
        return nullptr;
    // The lock is tried first in every case. If it is held, a take-over goes on without it, while
    // other callers wait up to kHoldWaitMs (5 seconds) before they give up and name the holder.
    if (!FileLock::TryLock(fd) && !bTakeOver && !FileLock::WaitForLock(fd, kHoldWaitMs)) {
        strError = QStringLiteral("%1 is being written by %2.").arg(QDir::toNativeSeparators(strPath), FileLock::HolderText(fd));
        ::close(fd);
        return nullptr;
    }
    // The end is -1, which no file size equals, so the first record written looks at the file's
    // last byte to see whether a tail must be set apart.
    std::unique_ptr<JournalWriter> pJournal(new JournalWriter(fd, strPath, -1));
    const bool bChained = chainHead.size() == JournalChain::kHexDigits;
    pJournal->SetLink(bChained ? chainHead.constData() : "");
    // If the last line is not the record that hashes to chainHead, something lies between that
    // record and the next one, which then has to say that it links past it.
    pJournal->m_bPassesOver = bChained && !EndsWithRecord(fd, chainHead);
    return pJournal;
}

bool JournalWriter::EndsWithRecord(int fd, QByteArrayView head)
{
    // A record ending a journal is small; a longer tail is no record of ours.
    constexpr qint64 kTailBytes = 1024 * 1024;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const qint64 nRead = std::min<qint64>(st.st_size, kTailBytes);
    QByteArray tail(nRead, Qt::Uninitialized);
    // Fewer than two bytes cannot hold a record and its line feed, and a file that does not end in
    // a line feed ends in a cut line.
    if (nRead < 2 || ::pread(fd, tail.data(), size_t(nRead), st.st_size - nRead) != nRead || !tail.endsWith('\n'))
        return false;
    tail.chop(1);
    const qsizetype nFeed = tail.lastIndexOf('\n');
    // No line feed in a tail that is shorter than the file means the last line begins before the
    // tail, so it cannot be hashed whole. If the tail is the whole file, the line starts at byte
    // 0, which nFeed + 1 gives for -1.
    if (nFeed < 0 && nRead < st.st_size)
        return false;
    return JournalChain::Hash(JournalLine::JsonOf(QByteArrayView(tail).sliced(nFeed + 1))) == head;
}

void JournalWriter::SetLink(const char* szHex)
{
    std::snprintf(m_szLink, sizeof m_szLink, "%s", szHex);
}

QString JournalWriter::IncompleteMarkPath(const QString& strJournal)
{
    const QString strBase = strJournal.endsWith(kSuffix) ? strJournal.chopped(kSuffix.size()) : strJournal;
    return strBase + kIncompleteSuffix;
}

bool JournalWriter::Append(QJsonObject record)
{
    if (!record.contains(JournalRecords::kTime))
        record.insert(JournalRecords::kTime, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    if (m_bPassesOver)
        record.insert(JournalRecords::kPassesOver, true);
    QByteArray line = JournalLine::Encode(record, QByteArrayView(m_szLink));
    // Refused before anything is written, so the file and the link stay as they were and a shorter
    // record can still follow.
    if (line.size() > JournalLine::kMaxBytes) {
        m_strError = QStringLiteral("a record of %1 bytes is too long for the journal").arg(line.size());
        return false;
    }
    if (!WriteLine(line.constData(), size_t(line.size()))) {
        m_strError = SafeFile::SystemError(m_nErrno);
        return false;
    }
    // The hash covers the JSON alone, without the check and the line feed. An empty link marks an
    // unchained journal and must stay empty.
    if (m_szLink[0] != '\0')
        SetLink(JournalChain::Hash(JournalLine::JsonOf(line.chopped(1))).constData());
    m_bPassesOver = false;
    return true;
}

// Builds the line in buffers on the stack and formats the time itself, so that no Qt object is
// needed. The outcome is the same as with Append: a linked, checked and synced line, after which
// m_szLink holds the run's seal.
bool JournalWriter::AppendEndAtExit(const char* szHow, const char* szCause)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm utc {};
    ::gmtime_r(&now.tv_sec, &utc);
    char szTime[64];
    std::snprintf(szTime, sizeof szTime, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, now.tv_nsec / 1000000);
    char szLine[512];
    const char* szLinkStart = m_szLink[0] != '\0' ? R"("prev":")" : "";
    const char* szLinkEnd = m_szLink[0] != '\0' ? R"(",)" : "";
    const int nJson = std::snprintf(szLine, sizeof szLine,
                                    R"({%s%s%s"cause":"%s","event":"run-ended","how":"%s",%s"time":"%s"})",
                                    szLinkStart, m_szLink, szLinkEnd, szCause, szHow,
                                    m_bPassesOver ? R"("passes-over":true,)" : "", szTime);
    // The 11 bytes are the tab, eight check digits, the line feed and the closing zero, so at most
    // 501 bytes of JSON fit. snprintf returns the length it would have needed, so a cut text is
    // caught here too and never written.
    if (nJson <= 0 || size_t(nJson) + 11 > sizeof szLine)
        return false;
    char szCheck[9];
    JournalLine::Check(szLine, size_t(nJson), szCheck);
    const int nLine = nJson + std::snprintf(szLine + nJson, sizeof szLine - size_t(nJson), "\t%s\n", szCheck);
    if (!WriteLine(szLine, size_t(nLine)))
        return false;
    if (m_szLink[0] != '\0')
        Sha256::HexOf(szLine, size_t(nJson), m_szLink);
    m_bPassesOver = false;
    return true;
}

bool JournalWriter::MarkIncomplete()
{
    const int fd = ::open(QFile::encodeName(IncompleteMarkPath(m_strPath)).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    // A mark that is already there says the same thing, so it counts as success.
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    return true;
}

bool JournalWriter::WriteLine(const char* pBytes, size_t nBytes)
{
    m_nErrno = 0;
    if (!SetApartForeignTail() || !WriteAll(pBytes, nBytes))
        return false;
    // Reached only after a whole line. After a partial write the old end stays, so the next call
    // finds a size that differs and ends the fragment with a line feed.
    m_nEnd = ::lseek(m_fd, 0, SEEK_CUR);
    if (::fsync(m_fd) != 0) {
        m_nErrno = errno;
        return false;
    }
    return true;
}

// Whatever ends the file beyond the last record written (a record of ours
// cut short, or bytes another process appended) is ended with a line feed,
// so that it stays a line of its own, passed over on reading.
bool JournalWriter::SetApartForeignTail()
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        m_nErrno = errno;
        return false;
    }
    char c = '\n';
    // Nothing is added when the file ends where our last record did, is empty, or already ends in
    // a line feed. If the last byte cannot be read, a line feed is written anyway: at worst it
    // leaves an empty line.
    if (st.st_size == m_nEnd || st.st_size == 0 || (::pread(m_fd, &c, 1, st.st_size - 1) == 1 && c == '\n'))
        return true;
    return WriteAll("\n", 1);
}

bool JournalWriter::WriteAll(const char* pBytes, size_t nBytes)
{
    size_t nDone = 0;
    while (nDone < nBytes) {
        // write may take only part of the bytes, so the rest is offered again. A result of 0 sets
        // no errno, so it is reported as EIO instead of looping forever.
        const ssize_t nWritten = ::write(m_fd, pBytes + nDone, nBytes - nDone);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0) {
            m_nErrno = nWritten < 0 ? errno : EIO;
            return false;
        }
        nDone += size_t(nWritten);
    }
    return true;
}
