#pragma once

#include <QString>
#include <memory>

class QLockFile;

// The lock that lets one copy of the program run per user. It lives in a
// folder named after the user id, never in one the environment names, so a
// copy started with another runtime folder, home or temporary folder meets
// it all the same: /tmp/kestrix-<uid>/<name>.lock, the folder the user's
// alone (mode 0700, not a link).
class InstanceLock
{
public:
    explicit InstanceLock(const QString& strName);
    ~InstanceLock();

    // False when another copy of this user holds the lock. A lock that cannot
    // be made at all (no safe folder for it) does not keep the program from running.
    bool TryLock();
    void Unlock();

    static QString FolderPath();
    // Tests give every process a folder of its own in place of /tmp.
    static void SetBaseFolder(const QString& strBase);

private:
    QString m_strName;
    std::unique_ptr<QLockFile> m_pLock;
};
