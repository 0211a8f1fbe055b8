#pragma once

#include <QtGlobal>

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

} // namespace FileLock
