#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <cstdint>
#include <vector>

// One serial port at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow
// control, with DTR and RTS asserted while open. Ports are numbered from 1 in
// the order of the port list. Waits block in the operating system. The
// device itself is locked while open (exclusive use and flock); no lock file
// is kept, so none left by a killed program or planted by another user can
// keep the port from the next run.
class CRsPort
{
public:
    CRsPort();
    ~CRsPort();
    CRsPort(const CRsPort&) = delete;
    CRsPort& operator=(const CRsPort&) = delete;

    // Opens and configures port nPort; on failure the port stays closed.
    // A port that another program holds, under whatever name, is left as it is.
    bool Open(int nPort);
    // The last Open failed because another program holds the port.
    bool WasInUse() const { return m_bInUse; }
    void Close();
    // The numbers of the ports present, in rising order.
    static std::vector<int> EnumeratePorts();
    bool Write(const uint8_t* pData, uint32_t dwCount);

    bool IsOpen() const { return m_nPort != 0; }
    // Number of the open port, 0 when closed.
    int PortNumber() const { return m_nPort; }
    // Device path of the open port, empty when closed.
    QString DevicePath() const { return m_strDevice; }
    // Bytes received and not yet read; takes in whatever the system has buffered.
    qint64 QueuedBytes();
    // Blocks until input arrives or the deadline passes; false also when the
    // device is gone.
    bool WaitForInput(QDeadlineTimer deadline);
    qint64 Read(uint8_t* pData, qint64 nMax);
    // The device went away (unplugged adapter, closed terminal) since it opened.
    bool IsLost() const;

private:
    bool Configure();
    // Sets the modem lines of the open device (a pseudo-terminal has none).
    void SetModemLines(bool bOn);
    // Notes a device that went away, told by a failed call's error or by poll's events.
    void NoteError(int nError);
    void NoteEvents(short nEvents);

    int m_fd = -1;
    int m_nPort = 0;
    QString m_strDevice;
    bool m_bInUse = false;
    bool m_bLost = false;
};
