#pragma once

#include <QByteArrayView>
#include <cstdint>

// The control bytes, limits and check byte of the framed ENQ/ACK protocol:
// a frame is STX, the text, ETX and the check byte.
namespace Framing {

inline constexpr uint8_t STX = 0x02;
inline constexpr uint8_t ETX = 0x03;
inline constexpr uint8_t ENQ = 0x05;
inline constexpr uint8_t ACK = 0x06;

inline constexpr int kMaxSendText = 251;
inline constexpr int kMaxReplyText = 254;

// Exclusive-or of the text bytes and ETX; STX takes no part.
inline uint8_t Bcc(QByteArrayView text)
{
    uint8_t byBcc = ETX;
    for (char c : text)
        byBcc ^= static_cast<uint8_t>(c);
    return byBcc;
}

} // namespace Framing
