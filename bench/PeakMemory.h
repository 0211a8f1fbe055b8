#pragma once

#include <QByteArray>
#include <QFile>
#include <malloc.h>

// How far the resident memory of this process rose above where it stood at
// construction (Linux): the kernel's high-water mark is reset first, so
// earlier work does not hide the peak, and memory freed earlier goes back
// to the system, so using it again counts too.
class PeakMemory
{
public:
    PeakMemory()
    {
        malloc_trim(0);
        QFile clear("/proc/self/clear_refs");
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        m_nStartBytes = StatusBytes("VmRSS:");
    }

    double RiseMB() const { return double(StatusBytes("VmHWM:") - m_nStartBytes) / 1e6; }
    // How far it stands above that now: what is still held, whichever way
    // the allocator got it from the system.
    qint64 HeldBytes() const { return StatusBytes("VmRSS:") - m_nStartBytes; }

private:
    static qint64 StatusBytes(const QByteArray& key)
    {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(key))
                return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

    qint64 m_nStartBytes = 0;
};
