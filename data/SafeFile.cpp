#include "data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString NotRegular(const QString& strPath)
{
    return QStringLiteral("%1 is not a regular file.").arg(QDir::toNativeSeparators(strPath));
}

// Files of /proc and /sys say they are regular and empty, yet read as
// something else (or fail); a real empty file reads as nothing.
bool ReadsAsItsSize(int fd, const struct stat& st)
{
    char c = 0;
    return st.st_size != 0 || ::pread(fd, &c, 1, 0) == 0;
}

// The system's reason a path could not be opened, with the path, so a
// message names the file it is about.
QString CannotOpen(const QString& strPath, int nError)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(strPath), SafeFile::SystemError(nError));
}

// How a regular file is opened: whether a link at its name is followed, and for what.
struct Opening {
    int nPathFlags;
    int nFlags;
};
constexpr Opening kReading{0, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC};
constexpr Opening kAppending{O_NOFOLLOW, O_RDWR | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC};

// The file held by fdPath (an O_PATH descriptor of name, found regular as
// st) opened with nFlags. Through /proc the very file is opened; without
// /proc the name is opened again and must still be that file.
int Reopen(int fdPath, const QByteArray& name, const struct stat& st, int nFlags)
{
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fdPath);
    int fd = ::open(proc.constData(), nFlags);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    fd = ::open(name.constData(), nFlags);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

// The descriptor of the regular file name opened as opening says; -1
// otherwise, with nError the system's error number, or 0 when it is not a
// regular file. The path is taken without opening what it names (O_PATH),
// so a device (a serial port) or a FIFO is never opened, and only what was
// looked at is then opened, so nothing swapped in between is used.
int OpenRegularFile(const QByteArray& name, const Opening& opening, int& nError)
{
    nError = 0;
    const int fdPath = ::open(name.constData(), O_PATH | O_CLOEXEC | opening.nPathFlags);
    struct stat st {};
    if (fdPath < 0 || ::fstat(fdPath, &st) != 0) {
        nError = errno;
        if (fdPath >= 0)
            ::close(fdPath);
        return -1;
    }
    const int fd = S_ISREG(st.st_mode) ? Reopen(fdPath, name, st, opening.nFlags) : -1;
    nError = S_ISREG(st.st_mode) ? errno : 0;
    ::close(fdPath);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !ReadsAsItsSize(fd, st)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        nError = 0;
        return -1;
    }
    return fd;
}

} // namespace

namespace SafeFile {

int OpenDescriptorForReading(const QString& strPath, QString& strError)
{
    if (const QString strName = NameProblem(strPath); !strName.isEmpty()) {
        strError = strName;
        return -1;
    }
    int nError = 0;
    const int fd = OpenRegularFile(QFile::encodeName(strPath), kReading, nError);
    if (fd < 0)
        strError = nError != 0 ? CannotOpen(strPath, nError) : NotRegular(strPath);
    return fd;
}

bool OpenForReading(QFile& file, const QString& strPath, QString& strError)
{
    const int fd = OpenDescriptorForReading(strPath, strError);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        strError = file.errorString();
        return false;
    }
    return true;
}

QString WriteTargetProblem(const QString& strPath)
{
    if (const QString strName = NameProblem(strPath); !strName.isEmpty())
        return strName;
    const QByteArray name = QFile::encodeName(strPath);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return {}; // nothing there yet, or a folder that the write itself will report
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0)
        return QStringLiteral("%1 is a link to a missing file.").arg(QDir::toNativeSeparators(strPath));
    return S_ISREG(st.st_mode) ? QString() : NotRegular(strPath);
}

bool ReplaceWith(const QString& strPath, const QByteArray& bytes, QString& strError)
{
    if (strError = WriteTargetProblem(strPath); !strError.isEmpty())
        return false;
    // Unbuffered: a buffered write that fails only when the buffer is
    // flushed at commit would still let the new file take the name.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit()) {
        strError = file.errorString();
        return false;
    }
    return true;
}

QString NameProblem(const QString& strPath)
{
    // The replacement character stands where bytes of the name were not UTF-8.
    if (!strPath.contains(QChar::ReplacementCharacter))
        return {};
    return QStringLiteral("The name %1 is not valid UTF-8 text; rename it.").arg(QDir::toNativeSeparators(strPath));
}

PublishResult Publish(const QString& strFrom, const QString& strTo, QString& strError)
{
    return PublishAt(AT_FDCWD, QFile::encodeName(strFrom), AT_FDCWD, QFile::encodeName(strTo), strError);
}

PublishResult PublishAt(int fdFrom, const QByteArray& from, int fdTo, const QByteArray& to, QString& strError)
{
    if (::renameat2(fdFrom, from.constData(), fdTo, to.constData(), RENAME_NOREPLACE) == 0)
        return PUBLISHED;
    int nError = errno;
    if (nError == EINVAL || nError == ENOSYS || nError == ENOTSUP) {
        // The file system cannot rename without replacing; a hard link never replaces either.
        if (::linkat(fdFrom, from.constData(), fdTo, to.constData(), 0) == 0) {
            ::unlinkat(fdFrom, from.constData(), 0);
            return PUBLISHED;
        }
        nError = errno;
    }
    if (nError == EEXIST)
        return NAME_TAKEN;
    strError = SystemError(nError);
    return PUBLISH_FAILED;
}

bool MakePrivateFolder(const QString& strPath, QString& strError)
{
    const QByteArray name = QFile::encodeName(strPath);
    const QString strNative = QDir::toNativeSeparators(strPath);
    struct stat st {};
    if ((::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) || ::lstat(name.constData(), &st) != 0) {
        strError = CannotOpen(strPath, errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        strError = QStringLiteral("%1 is not a folder.").arg(strNative);
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        strError = QStringLiteral("%1 belongs to another user.").arg(strNative);
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
        strError = CannotOpen(strPath, errno);
        return false;
    }
    return true;
}

int CreateNewFile(const QString& strPath, QString& strError, bool* pbExists)
{
    if (pbExists)
        *pbExists = false;
    if (const QString strName = NameProblem(strPath); !strName.isEmpty()) {
        strError = strName;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(strPath).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (pbExists)
            *pbExists = errno == EEXIST;
        strError = CannotOpen(strPath, errno);
    }
    return fd;
}

int OpenForAppending(const QString& strPath, QString& strError)
{
    if (const QString strName = NameProblem(strPath); !strName.isEmpty()) {
        strError = strName;
        return -1;
    }
    int nError = 0;
    const int fd = OpenRegularFile(QFile::encodeName(strPath), kAppending, nError);
    if (fd < 0)
        strError = nError != 0 ? CannotOpen(strPath, nError) : NotRegular(strPath);
    return fd;
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

QString SystemError(int nError)
{
    return QString::fromLocal8Bit(std::strerror(nError));
}

} // namespace SafeFile
