#pragma once

#include "link/CRsPort.h"

#include <QString>
#include <cstdint>

// The framed ENQ/ACK protocol over one serial port. One synchronous exchange
// at a time; every expected byte is waited for at most 500 ms.
class CRsBasicProtocol
{
public:
    static constexpr uint8_t STX = 0x02;
    static constexpr uint8_t ETX = 0x03;
    static constexpr uint8_t ENQ = 0x05;
    static constexpr uint8_t ACK = 0x06;
    static constexpr int kMaxSendText = 251;
    static constexpr int kMaxReplyText = 254;
    static constexpr int kByteWaitMs = 500;

    // Command answered by ACK.
    bool SendCommand(const QString& strCommand);
    // Command answered by a reply frame; the reply is then in GetReply().
    bool Query(const QString& strCommand);
    QString GetReply() const { return m_strReply; }

    CRsPort m_Port;

private:
    bool FlushInput();
    bool ReadByte(uint8_t* pbyData);
    int BuildFrame(const QString& strCommand);
    bool ReceiveFrame();
    bool Handshake(const QString& strCommand);

    QString m_strReply;
    uint8_t m_abyFrame[256] = {};
};
