#pragma once

#include <QByteArray>
#include <cstdint>

// Parses one reply frame (STX, text, ETX, BCC) a byte at a time. The timing
// of the bytes is the caller's business.
class CFrameReceiver
{
public:
    enum class State { NeedMore, Done, Bad };

    State Feed(uint8_t byData);
    State GetState() const { return m_state; }
    // The frame's text once Feed() returned Done.
    const QByteArray& Text() const { return m_text; }

private:
    enum class Stage { Stx, Text, Bcc };

    Stage m_stage = Stage::Stx;
    State m_state = State::NeedMore;
    QByteArray m_text;
};
