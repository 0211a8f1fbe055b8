/*
 * Takes and probes flock locks without blocking in the kernel, and finds a holder's process
 * through /proc. An flock lock belongs to the open file, not the process, so two separate opens
 * within one process also exclude each other. Waiting is done by polling TryLock.
 */
#include "records/FileLock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// "08:02:1234567", the device in hexadecimal and the inode, is the file of st.
bool IsFileOf(const QByteArray& id, const struct stat& st)
{
    // The three flags are needed because a failed conversion yields 0, which could equal a real
    // minor number of 0.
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
    // A shared lock is refused only while another holds the exclusive one. The probe replaces and
    // then drops a lock that fd itself has, so don't call this on the writer's own descriptor.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN);
        return false;
    }
    // Other errors, such as a bad descriptor, count as not held.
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
        // Runs of spaces shrink to one, so the fields have fixed places: in the line above, 4242
        // is field 4 and the file's id field 5.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[1] != "->" && IsFileOf(fields[5], st))
            return fields[4].toLongLong();
    }
    return 0;
}

QString FileLock::HolderText(int fd)
{
    const qint64 nPid = Holder(fd);
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(nPid));
    if (nPid <= 0 || !cmdline.open(QIODevice::ReadOnly))
        return QStringLiteral("another program");
    // The program and what it was asked to do: "kestrix-cli report".
    const QList<QByteArray> args = cmdline.read(4096).split('\0');
    QString strCommand = QFileInfo(QString::fromLocal8Bit(args.value(0))).fileName();
    // The second argument is shown only when it is not an option, so "kestrix-cli --help" gives
    // just the program.
    if (args.size() > 1 && !args[1].isEmpty() && !args[1].startsWith('-'))
        strCommand += u' ' + QString::fromLocal8Bit(args[1]);
    return QStringLiteral("process %1 (%2)").arg(nPid).arg(strCommand);
}

bool FileLock::WaitForLock(int fd, int nWaitMs)
{
    constexpr int kPollMs = 20;
    const QDeadlineTimer deadline(nWaitMs);
    // The lock is tried before the deadline is looked at, so a wait of 0 still makes one attempt;
    // -1 never expires.
    while (!TryLock(fd)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kPollMs);
    }
    return true;
}
