#pragma once

#include <QString>

// The advisory lock (flock) that tells a journal being written: its writer
// holds it for as long as it writes.
namespace FileLock {

// Takes the lock of the open file fd for this descriptor alone; false when
// another descriptor holds it.
bool TryLock(int fd);
// Whether another descriptor holds the lock of the file open as fd.
bool IsHeldElsewhere(int fd);
// The process that holds a lock of the file open as fd, as the system
// tells it (/proc/locks); 0 when it does not.
qint64 Holder(int fd);
// Who holds the lock, for a message: "process 4242 (kestrix-cli run)", or
// "another program" when the system does not tell.
QString HolderText(int fd);
// Takes the lock, waiting up to nWaitMs for another descriptor to let it go
// (a report records its number in a moment); false when it did not.
bool WaitForLock(int fd, int nWaitMs);

} // namespace FileLock
