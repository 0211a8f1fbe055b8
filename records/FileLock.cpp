#include "records/FileLock.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// "08:02:1234567", the device in hexadecimal and the inode, is the file of st.
bool IsFileOf(const QByteArray& id, const struct stat& st)
{
    const QList<QByteArray> parts = id.split(':');
    bool bMajor = false, bMinor = false, bInode = false;
    return parts.size() == 3 && parts[0].toUInt(&bMajor, 16) == major(st.st_dev)
           && parts[1].toUInt(&bMinor, 16) == minor(st.st_dev) && parts[2].toULongLong(&bInode) == st.st_ino
           && bMajor && bMinor && bInode;
}

} // namespace

bool FileLock::TryLock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool FileLock::IsHeldElsewhere(int fd)
{
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

// A line reads "1: FLOCK  ADVISORY  WRITE 4242 08:02:1234567 0 EOF"; one
// with "->" is a process waiting for the lock, not holding it.
qint64 FileLock::Holder(int fd)
{
    struct stat st {};
    QFile locks(QStringLiteral("/proc/locks"));
    if (::fstat(fd, &st) != 0 || !locks.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] != "->" && IsFileOf(fields[5], st))
            return fields[4].toLongLong();
    }
    return 0;
}
