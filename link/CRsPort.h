#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <cstdint>
#include <memory>

class QSerialPort;

// One serial port at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow
// control, with DTR and RTS asserted while open. Waits block in the operating
// system.
class CRsPort
{
public:
    CRsPort();
    ~CRsPort();
    CRsPort(const CRsPort&) = delete;
    CRsPort& operator=(const CRsPort&) = delete;

    bool Open(int nPort);
    void Close();
    // Fills list with the numbers of the ports present, in rising order, then 0.
    int EnumeratePorts(uint8_t* pList);
    bool Write(const uint8_t* pData, uint32_t dwCount);

    bool IsOpen() const { return m_nPort != 0; }
    // Bytes received and not yet read; takes in whatever the system has buffered.
    qint64 QueuedBytes();
    // Blocks until input arrives or the deadline passes; false also when the
    // device is gone.
    bool WaitForInput(QDeadlineTimer deadline);
    qint64 Read(uint8_t* pData, qint64 nMax);
    // The device went away (unplugged adapter, closed terminal) since it opened.
    bool IsLost() const;

    int m_nPort = 0; // number of the open port, 0 when closed

    static constexpr int m_dwBaudRate = 9600;
    static constexpr int m_nByteSize = 8;
    static constexpr int m_nParity = 0;
    static constexpr int m_nStopBits = 0;

private:
    bool Configure();

    std::unique_ptr<QSerialPort> m_pComm;
};
