#pragma once

#include <QString>

class QFile;

// The rules for every file the program reads or writes, whatever the layer:
// only regular files are read or replaced, opening never blocks on a FIFO or
// a device, a finished file is published without replacing anything and
// never through a symbolic link, and a name must reach the file system as
// it was given. Reasons are the system's own texts where there is one.
namespace SafeFile {

// Opens strPath for reading when it is a regular file (or a link to one),
// without blocking on a FIFO or touching a device. False, with the reason
// in strError, otherwise.
bool OpenForReading(QFile& file, const QString& strPath, QString& strError);
// The same as a descriptor (closed by the caller), or -1 with the reason.
int OpenDescriptorForReading(const QString& strPath, QString& strError);

// Why strPath may not be written over: it exists and is not a regular file
// (links count as what they point to, a link to nothing as no regular file),
// or its name does not survive the file system. Empty when it may.
QString WriteTargetProblem(const QString& strPath);

// Replaces the regular file strPath (or makes it) with bytes: they are
// written to a new file beside it, which takes the name only once every
// byte is on the disk, so a failed write (a full disk, a file-size limit)
// leaves the old file as it was. False, with the reason, otherwise.
bool ReplaceWith(const QString& strPath, const QByteArray& bytes, QString& strError);

// Why a path cannot be used as given: its name was not valid UTF-8, so the
// characters read are not the bytes of the name. Empty when it can.
QString NameProblem(const QString& strPath);

enum PublishResult {
    PUBLISHED,
    NAME_TAKEN, // something of that name exists, a symbolic link included; nothing was replaced
    PUBLISH_FAILED,
};

// Gives the finished file strFrom the name strTo in the same file system by an
// atomic rename that replaces nothing (or a hard link, where the file system
// cannot rename so). Never copies, so never writes through a link at strTo.
PublishResult Publish(const QString& strFrom, const QString& strTo, QString& strError);
// The same for the file from in the folder fdFrom and the name to in the
// folder fdTo, whatever paths lead to the folders.
PublishResult PublishAt(int fdFrom, const QByteArray& from, int fdTo, const QByteArray& to, QString& strError);

// Makes strPath a folder for this user alone: created with mode 0700, or,
// when it exists, a real folder (not a link) owned by the user, from which
// the rights of others are then taken. False, with the reason, otherwise.
bool MakePrivateFolder(const QString& strPath, QString& strError);

// Creates strPath as a new file of this user alone (mode 0600) for
// appending, never through a symbolic link and never over anything already
// there. The descriptor, or -1 with the reason; bExists tells a name taken.
int CreateNewFile(const QString& strPath, QString& strError, bool* pbExists = nullptr);

// Opens the regular file strPath (not a link) for reading and appending,
// never opening anything else there. The descriptor, or -1 with the reason.
int OpenForAppending(const QString& strPath, QString& strError);

// A write beyond the process's file-size limit then fails with an error
// ("File too large") instead of ending the process.
void IgnoreFileSizeLimitSignal();

// The system's text for an error number, e.g. "No space left on device".
QString SystemError(int nError);

} // namespace SafeFile
