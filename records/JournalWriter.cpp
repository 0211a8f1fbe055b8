#include "records/JournalWriter.h"

#include "data/SafeFile.h"
#include "records/JournalLine.h"
#include "records/JournalRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Journals started in one millisecond get the numbers 01, 02, ...
constexpr int kMaxNamesPerTime = 99;

QString FileName(const QDateTime& time, int n)
{
    return QStringLiteral("run-%1-%2%3")
        .arg(time.toUTC().toString(QStringLiteral("yyyy-MM-dd-HHmmss.zzz'Z'")))
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(JournalWriter::kSuffix);
}

bool Lock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Whether the file of fd ends inside a line.
bool EndsInsideLine(int fd)
{
    struct stat st {};
    char c = '\n';
    return ::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &c, 1, st.st_size - 1) == 1 && c != '\n';
}

} // namespace

JournalWriter::JournalWriter(int fd, const QString& strPath, bool bLineOpen)
    : m_fd(fd), m_strPath(strPath), m_bLineOpen(bLineOpen)
{
}

JournalWriter::~JournalWriter()
{
    ::close(m_fd);
}

std::unique_ptr<JournalWriter> JournalWriter::Create(const QString& strFolder, const QDateTime& time, QString& strError)
{
    const QFileInfo folder(strFolder);
    if (!QDir().mkpath(folder.absolutePath()) || !SafeFile::MakePrivateFolder(folder.absoluteFilePath(), strError)) {
        if (strError.isEmpty())
            strError = QStringLiteral("%1 could not be made.").arg(QDir::toNativeSeparators(folder.absolutePath()));
        return nullptr;
    }
    for (int n = 1; n <= kMaxNamesPerTime; ++n) {
        const QString strPath = QDir(strFolder).absoluteFilePath(FileName(time, n));
        bool bExists = false;
        const int fd = SafeFile::CreateNewFile(strPath, strError, &bExists);
        if (fd < 0 && bExists)
            continue;
        if (fd < 0)
            return nullptr;
        Lock(fd); // nobody else knows the file yet
        return std::unique_ptr<JournalWriter>(new JournalWriter(fd, strPath, false));
    }
    strError = QStringLiteral("no free journal name is left in %1").arg(QDir::toNativeSeparators(strFolder));
    return nullptr;
}

std::unique_ptr<JournalWriter> JournalWriter::OpenToEnd(const QString& strPath, QString& strError)
{
    const int fd = SafeFile::OpenForAppending(strPath, strError);
    if (fd < 0)
        return nullptr;
    if (!Lock(fd)) {
        ::close(fd);
        strError = QStringLiteral("%1 is being written by a run that goes on.").arg(QDir::toNativeSeparators(strPath));
        return nullptr;
    }
    return std::unique_ptr<JournalWriter>(new JournalWriter(fd, strPath, EndsInsideLine(fd)));
}

bool JournalWriter::IsLocked(const QString& strPath)
{
    const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bLocked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return bLocked;
}

bool JournalWriter::Append(QJsonObject record)
{
    if (!record.contains(JournalRecords::kTime))
        record.insert(JournalRecords::kTime, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    QByteArray line = JournalLine::Encode(record);
    if (line.size() > JournalLine::kMaxBytes) {
        m_strError = QStringLiteral("a record of %1 bytes is too long for the journal").arg(line.size());
        return false;
    }
    if (!WriteLine(line.constData(), size_t(line.size()))) {
        m_strError = SafeFile::SystemError(m_nErrno);
        return false;
    }
    return true;
}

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
    const int nJson = std::snprintf(szLine, sizeof szLine, R"({"cause":"%s","event":"run-ended","how":"%s","time":"%s"})",
                                    szCause, szHow, szTime);
    if (nJson <= 0 || size_t(nJson) + 11 > sizeof szLine)
        return false;
    char szCheck[9];
    JournalLine::Check(szLine, size_t(nJson), szCheck);
    const int nLine = nJson + std::snprintf(szLine + nJson, sizeof szLine - size_t(nJson), "\t%s\n", szCheck);
    return WriteLine(szLine, size_t(nLine));
}

// A record cut short before stays a line of its own, and is passed over on reading.
bool JournalWriter::WriteLine(const char* pBytes, size_t nBytes)
{
    m_nErrno = 0;
    if (m_bLineOpen && !WriteAll("\n", 1))
        return false;
    if (!WriteAll(pBytes, nBytes)) {
        m_bLineOpen = true;
        return false;
    }
    m_bLineOpen = false;
    if (::fsync(m_fd) != 0) {
        m_nErrno = errno;
        return false;
    }
    return true;
}

bool JournalWriter::WriteAll(const char* pBytes, size_t nBytes)
{
    size_t nDone = 0;
    while (nDone < nBytes) {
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
