#include "link/CRsPort.h"

#include "link/PortList.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kBaudRate = 9600;
constexpr int kCloseDrainMs = 100;    // lets the last bytes written leave the line
constexpr int kWriteTimeoutMs = 2000; // far beyond 255 bytes at 9600 baud

// Qt's ways of saying that another program holds the device: its lock file
// of the same name, or the device's exclusive use (TIOCEXCL).
bool HeldByAnother(const QSerialPort& port)
{
    return port.error() == QSerialPort::PermissionError
           && (port.errorString() == QLatin1String("Permission error while locking the device")
               || port.errorString() == QString::fromLocal8Bit(std::strerror(EBUSY)));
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

    auto port = std::make_unique<QSerialPort>();
    port->setPortName(devices[nPort - 1]);
    m_bInUse = false;
    if (!port->open(QIODevice::ReadWrite)) {
        m_bInUse = HeldByAnother(*port);
        return false;
    }
    // The device itself is locked, so that another name for it (a link) or
    // root, whom exclusive use does not stop, cannot run a second test on it.
    if (::flock(int(port->handle()), LOCK_EX | LOCK_NB) != 0) {
        m_bInUse = true;
        LetGoOfHeld(*port);
        return false;
    }
    m_pComm = std::move(port);
    m_nPort = nPort;
    m_strDevice = devices[nPort - 1];
    if (Configure())
        return true;
    Close();
    return false;
}

bool CRsPort::Configure()
{
    QSerialPort& port = *m_pComm;
    const bool ok = port.setBaudRate(kBaudRate) && port.setDataBits(QSerialPort::Data8)
                    && port.setParity(QSerialPort::NoParity) && port.setStopBits(QSerialPort::OneStop)
                    && port.setFlowControl(QSerialPort::NoFlowControl);
    // A device without modem lines (a pseudo-terminal) refuses these; it is still a port.
    port.setDataTerminalReady(true);
    port.setRequestToSend(true);
    port.clearError();
    port.clear(QSerialPort::Input);
    return ok;
}

// The port's settings are the holder's again on closing; its exclusive
// use, which closing ends, is given back.
void CRsPort::LetGoOfHeld(QSerialPort& port)
{
    const int fd = ::dup(int(port.handle()));
    int nExclusive = 0;
    const bool bExclusive = fd >= 0 && ::ioctl(fd, TIOCGEXCL, &nExclusive) == 0 && nExclusive != 0;
    port.close();
    if (bExclusive)
        ::ioctl(fd, TIOCEXCL);
    if (fd >= 0)
        ::close(fd);
}

void CRsPort::Close()
{
    if (!m_pComm)
        return;
    QThread::msleep(kCloseDrainMs);
    m_pComm->setRequestToSend(false);
    m_pComm->setDataTerminalReady(false);
    m_pComm->close();
    m_pComm.reset();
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
    if (!m_pComm || IsLost())
        return false;
    const auto size = static_cast<qint64>(dwCount);
    if (m_pComm->write(reinterpret_cast<const char*>(pData), size) != size)
        return false;
    while (m_pComm->bytesToWrite() > 0) {
        if (!m_pComm->waitForBytesWritten(kWriteTimeoutMs))
            return false;
    }
    return true;
}

qint64 CRsPort::QueuedBytes()
{
    if (!m_pComm)
        return 0;
    if (m_pComm->bytesAvailable() == 0 && !IsLost())
        m_pComm->waitForReadyRead(0);
    return m_pComm->bytesAvailable();
}

bool CRsPort::WaitForInput(QDeadlineTimer deadline)
{
    if (!m_pComm || IsLost())
        return false;
    if (m_pComm->bytesAvailable() > 0)
        return true;
    return m_pComm->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
}

qint64 CRsPort::Read(uint8_t* pData, qint64 nMax)
{
    return m_pComm ? m_pComm->read(reinterpret_cast<char*>(pData), nMax) : 0;
}

bool CRsPort::IsLost() const
{
    return m_pComm && m_pComm->error() == QSerialPort::ResourceError;
}
