/*
 * Keeps a working folder under a random name inside a parent folder and publishes finished files
 * from it into that parent. Make has to succeed before Path and Publish are of use, since both
 * rely on the descriptors it opens. An exclusive flock on the folder marks it as in use, which
 * lets a later Make with the same prefix tell abandoned folders from live ones. Remove, run at the
 * latest by the destructor, empties and deletes the folder.
 */
#include "data/PrivateFolder.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameTries = 100;

// Removes what is in the folder fd (files only: nothing else is made there)
// and then the folder strName of fdParent, when it is still the folder of fd.
void RemoveFolder(int fdParent, const QByteArray& name, int fd)
{
    // closedir closes the descriptor it was given, so it gets a duplicate. The duplicate shares
    // its read position with fd, hence the rewind.
    if (DIR* pDir = ::fdopendir(::dup(fd))) {
        ::rewinddir(pDir);
        while (const dirent* pEntry = ::readdir(pDir))
            ::unlinkat(fd, pEntry->d_name, 0); // "." and ".." are refused
        ::closedir(pDir);
    }
    // The name may belong to something else by now, so device and inode must match before it is
    // deleted.
    struct stat own {}, named {};
    if (::fstat(fd, &own) == 0 && ::fstatat(fdParent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && own.st_dev == named.st_dev && own.st_ino == named.st_ino)
        ::unlinkat(fdParent, name.constData(), AT_REMOVEDIR);
}

QString Failed(const QString& strWhat, int nError)
{
    return QStringLiteral("%1: %2").arg(strWhat, SafeFile::SystemError(nError));
}

} // namespace

PrivateFolder::~PrivateFolder()
{
    // Remove still needs m_fdParent, so it comes before the close.
    Remove();
    if (m_fdParent >= 0)
        ::close(m_fdParent);
}

bool PrivateFolder::Make(const QString& strParent, const QString& strPrefix, QString& strError)
{
    m_strParent = strParent;
    m_fdParent = ::open(QFile::encodeName(strParent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fdParent < 0) {
        strError = SafeFile::SystemError(errno);
        return false;
    }
    RemoveLeftOvers(strPrefix);
    // Only a name already taken leads to another try; other errors end the search.
    for (int nTry = 0; nTry < kNameTries; ++nTry) {
        const QString strName = strPrefix + QString::number(QRandomGenerator::global()->generate(), 16);
        const QByteArray name = QFile::encodeName(strName);
        if (::mkdirat(m_fdParent, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            strError = SafeFile::SystemError(errno);
            return false;
        }
        // Made by us a moment ago; still ours and not a link when opened.
        const int fd = ::openat(m_fdParent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
            if (fd >= 0)
                ::close(fd);
            strError = QStringLiteral("%1 was taken by someone else.").arg(strName);
            return false;
        }
        ::flock(fd, LOCK_EX);
        m_fd = fd;
        m_strName = strName;
        return true;
    }
    strError = QStringLiteral("no free name is left for a folder of its own");
    return false;
}

QString PrivateFolder::Path() const
{
    // The descriptor stands for the folder whatever its name becomes.
    const QString strProc = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
    // The /proc path stands for a descriptor of the calling process, so it holds only there and
    // while m_fd stays open. Where it cannot be used, the path by name is returned.
    if (::access(QFile::encodeName(strProc).constData(), X_OK) == 0)
        return strProc;
    return m_strParent + u'/' + m_strName;
}

SafeFile::PublishResult PrivateFolder::Publish(const QString& strName, const QString& strTarget, QString& strError)
{
    const QByteArray name = QFile::encodeName(strName);
    const QByteArray target = QFile::encodeName(strTarget);
    const int fd = ::openat(m_fd, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The contents are flushed before the file gets its target name, so that a crash does not
    // leave that name on unwritten data. errno is kept because close may change it.
    const bool bSynced = fd >= 0 && ::fsync(fd) == 0;
    const int nSyncError = errno;
    if (fd >= 0)
        ::close(fd);
    if (!bSynced) {
        strError = Failed(strName, nSyncError);
        return SafeFile::PUBLISH_FAILED;
    }
    const SafeFile::PublishResult nResult = SafeFile::PublishAt(m_fd, name, m_fdParent, target, strError);
    // The new directory entry has to reach the disk too before PUBLISHED is returned.
    if (nResult == SafeFile::PUBLISHED && ::fsync(m_fdParent) != 0) {
        strError = Failed(m_strParent, errno);
        return SafeFile::PUBLISH_FAILED;
    }
    return nResult;
}

void PrivateFolder::RemoveLeftOvers(const QString& strPrefix) const
{
    const QByteArray prefix = QFile::encodeName(strPrefix);
    DIR* pDir = ::fdopendir(::dup(m_fdParent));
    if (!pDir)
        return;
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (std::strncmp(pEntry->d_name, prefix.constData(), size_t(prefix.size())) != 0)
            continue;
        struct stat st {};
        if (::fstatat(m_fdParent, pEntry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(m_fdParent, pEntry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // While another owner holds the lock, LOCK_NB makes this fail and the folder is skipped.
        // The system drops the lock when the owner's process ends, and the folder can then be
        // removed.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveFolder(m_fdParent, QByteArray(pEntry->d_name), fd);
        if (fd >= 0)
            ::close(fd);
    }
    ::closedir(pDir);
}

void PrivateFolder::Remove()
{
    if (m_fd < 0)
        return;
    RemoveFolder(m_fdParent, QFile::encodeName(m_strName), m_fd);
    ::close(m_fd);
    // Makes a later call, such as the destructor's, do nothing.
    m_fd = -1;
}
