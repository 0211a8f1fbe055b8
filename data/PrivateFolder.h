#pragma once

#include "data/SafeFile.h"

#include <QString>

// A folder of this process alone (mode 0700) made inside the folder a file
// is to be published in, to write the file in first: nobody else can plant
// a link or another file there, even where the folder above is shared. It is
// reached through its descriptor, so renaming it changes nothing; while it
// exists it is locked, and folders of its kind left by a killed process,
// which nobody holds any more, are removed when the next one is made. It
// goes with everything in it.
class PrivateFolder
{
public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes it in strParent, named strPrefix and a random part. False, with
    // the reason, when it cannot be.
    bool Make(const QString& strParent, const QString& strPrefix, QString& strError);
    bool IsMade() const { return m_fd >= 0; }
    // The path to the folder itself, for libraries that take paths.
    QString Path() const;
    // Syncs the file strName in it to the disk, then gives it the name
    // strTarget in the folder above without replacing anything, and syncs that folder.
    SafeFile::PublishResult Publish(const QString& strName, const QString& strTarget, QString& strError);
    // Removes it with what is still in it; it is not made any more.
    void Remove();

private:
    // Removes the folders of strPrefix in the folder above that nobody holds.
    void RemoveLeftOvers(const QString& strPrefix) const;

    int m_fdParent = -1;
    int m_fd = -1;
    QString m_strParent;
    QString m_strName;
};
