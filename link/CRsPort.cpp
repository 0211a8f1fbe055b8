#include "link/CRsPort.h"

#include "link/PortList.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr speed_t kBaudRate = B9600;
constexpr int kCloseDrainMs = 100;    // lets the last bytes written leave the line
constexpr int kWriteTimeoutMs = 2000; // far beyond 255 bytes at 9600 baud

// Waits for the events of fd until the deadline; the events that came, 0 for none.
short WaitFor(int fd, short nEvents, QDeadlineTimer deadline)
{
    pollfd entry{fd, nEvents, 0};
    for (;;) {
        const int nReady = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (nReady >= 0)
            return nReady > 0 ? entry.revents : 0;
        if (errno != EINTR)
            return POLLERR;
    }
}

} // namespace

CRsPort::CRsPort() = default;

CRsPort::~CRsPort()
{
    Close();
}

bool CRsPort::Open(int nPort)
{
    Close();
    const QStringList devices = PortList::devices();
    if (nPort < 1 || nPort > devices.size())
        return false;
    m_bInUse = false;
    // Another program's exclusive use refuses the open with EBUSY.
    const int fd =
        ::open(QFile::encodeName(devices[nPort - 1]).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_bInUse = errno == EBUSY;
        return false;
    }
    // The device itself is locked, so that another name for it (a link) or
    // root, whom exclusive use does not stop, cannot run a second test on it.
    // Closing a port that another program holds changes none of its settings.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_bInUse = true;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_bLost = false;
    m_nPort = nPort;
    m_strDevice = devices[nPort - 1];
    if (Configure())
        return true;
    Close();
    return false;
}

bool CRsPort::Configure()
{
    termios settings{};
    if (::ioctl(m_fd, TIOCEXCL) != 0 || ::tcgetattr(m_fd, &settings) != 0)
        return false;
    ::cfmakeraw(&settings);
    settings.c_cflag = (settings.c_cflag & ~(CSIZE | PARENB | CSTOPB | CRTSCTS)) | CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    const bool ok = ::cfsetispeed(&settings, kBaudRate) == 0 && ::cfsetospeed(&settings, kBaudRate) == 0
                    && ::tcsetattr(m_fd, TCSANOW, &settings) == 0;
    SetModemLines(true);
    ::tcflush(m_fd, TCIFLUSH);
    return ok;
}

void CRsPort::SetModemLines(bool bOn)
{
    int nLines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(m_fd, bOn ? TIOCMBIS : TIOCMBIC, &nLines);
}

void CRsPort::Close()
{
    if (m_fd < 0)
        return;
    QThread::msleep(kCloseDrainMs);
    SetModemLines(false);
    ::close(m_fd);
    m_fd = -1;
    m_bLost = false;
    m_nPort = 0;
    m_strDevice.clear();
}

std::vector<int> CRsPort::EnumeratePorts()
{
    const QStringList devices = PortList::devices();
    std::vector<int> ports;
    for (int n = 1; n <= devices.size(); ++n) {
        // The device exists, whether or not another program holds it.
        if (QFileInfo::exists(devices[n - 1]))
            ports.push_back(n);
    }
    return ports;
}

bool CRsPort::Write(const uint8_t* pData, uint32_t dwCount)
{
    if (m_fd < 0 || IsLost())
        return false;
    const QDeadlineTimer deadline(kWriteTimeoutMs);
    size_t nDone = 0;
    while (nDone < dwCount) {
        const ssize_t nWritten = ::write(m_fd, pData + nDone, dwCount - nDone);
        if (nWritten > 0) {
            nDone += size_t(nWritten);
            continue;
        }
        if (nWritten < 0 && errno != EAGAIN && errno != EINTR) {
            NoteError(errno);
            return false;
        }
        const short nEvents = WaitFor(m_fd, POLLOUT, deadline);
        NoteEvents(nEvents);
        if (!(nEvents & POLLOUT) || IsLost())
            return false;
    }
    return true;
}

qint64 CRsPort::QueuedBytes()
{
    if (m_fd < 0)
        return 0;
    NoteEvents(WaitFor(m_fd, POLLIN, QDeadlineTimer(0)));
    int nQueued = 0;
    return ::ioctl(m_fd, FIONREAD, &nQueued) == 0 ? nQueued : 0;
}

bool CRsPort::WaitForInput(QDeadlineTimer deadline)
{
    if (m_fd < 0 || IsLost())
        return false;
    const short nEvents = WaitFor(m_fd, POLLIN, deadline);
    NoteEvents(nEvents);
    return (nEvents & POLLIN) && !IsLost();
}

qint64 CRsPort::Read(uint8_t* pData, qint64 nMax)
{
    if (m_fd < 0)
        return 0;
    const ssize_t nRead = ::read(m_fd, pData, size_t(nMax));
    if (nRead < 0 && errno != EAGAIN && errno != EINTR)
        NoteError(errno);
    return nRead > 0 ? nRead : 0;
}

bool CRsPort::IsLost() const
{
    return m_bLost;
}

void CRsPort::NoteError(int nError)
{
    if (nError == EIO || nError == ENXIO || nError == ENODEV || nError == EBADF)
        m_bLost = true;
}

// A hang-up is the device gone: the adapter unplugged, the terminal's other side closed.
void CRsPort::NoteEvents(short nEvents)
{
    if (nEvents & (POLLHUP | POLLERR | POLLNVAL))
        m_bLost = true;
}
