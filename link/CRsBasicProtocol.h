#pragma once

#include "link/CRsPort.h"

#include <QString>
#include <cstdint>

// The framed ENQ/ACK protocol over one serial port. One synchronous exchange
// at a time; every expected byte is waited for at most 500 ms.
class CRsBasicProtocol
{
public:
    static constexpr int kByteWaitMs = 500;

    // Command answered by ACK.
    bool SendCommand(const QString& strCommand);
    // Command answered by a reply frame; the reply is then in GetReply().
    bool Query(const QString& strCommand);
    QString GetReply() const { return m_strReply; }

    CRsPort& Port() { return m_Port; }
    const CRsPort& Port() const { return m_Port; }

private:
    bool FlushInput();
    bool ReadByte(uint8_t* pbyData);
    bool ReceiveFrame();
    bool Handshake(const QString& strCommand);

    CRsPort m_Port;
    QString m_strReply;
};
