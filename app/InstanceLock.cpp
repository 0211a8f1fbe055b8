/*
 * Holds a QLockFile in a per-user folder so that a second copy finds the first. TryLock makes the
 * folder before the lock file in it; Unlock or the object's destruction releases the lock.
 */
#include "app/InstanceLock.h"

#include "data/SafeFile.h"

#include <QLockFile>
#include <unistd.h>

namespace {

QString& BaseFolder()
{
    static QString strBase = QStringLiteral("/tmp");
    return strBase;
}

} // namespace

InstanceLock::InstanceLock(const QString& strName)
    : m_strName(strName)
{
}

// Defined here because the unique_ptr needs the complete QLockFile to delete it.
InstanceLock::~InstanceLock() = default;

bool InstanceLock::TryLock()
{
    QString strError;
    if (!SafeFile::MakePrivateFolder(FolderPath(), strError)) {
        qWarning("Running without the single-copy lock: %s", qPrintable(strError));
        return true;
    }
    auto pLock = std::make_unique<QLockFile>(FolderPath() + u'/' + m_strName + QStringLiteral(".lock"));
    pLock->setStaleLockTime(0); // a lock left by a copy that died is taken over at once
    // Only LockFailedError means another holder; any other error lets the program run.
    if (!pLock->tryLock(0) && pLock->error() == QLockFile::LockFailedError)
        return false;
    m_pLock = std::move(pLock);
    return true;
}

void InstanceLock::Unlock()
{
    m_pLock.reset();
}

QString InstanceLock::FolderPath()
{
    // With the default base folder, user id 1000 gives /tmp/kestrix-1000.
    return QStringLiteral("%1/kestrix-%2").arg(BaseFolder()).arg(::geteuid());
}

void InstanceLock::SetBaseFolder(const QString& strBase)
{
    BaseFolder() = strBase;
}
