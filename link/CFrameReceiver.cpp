/*
 * Walks one reply frame from STX to its check byte; Done and Bad are final, so each frame needs a
 * new receiver.
 */
#include "link/CFrameReceiver.h"

#include "link/Framing.h"

CFrameReceiver::State CFrameReceiver::Feed(uint8_t byData)
{
    if (m_state != State::NeedMore)
        return m_state;
    switch (m_stage) {
    case Stage::Stx:
        if (byData != Framing::STX)
            return m_state = State::Bad;
        m_stage = Stage::Text;
        break;
    case Stage::Text:
        // ETX is tested before the limit, so 254 text bytes still pass.
        if (byData == Framing::ETX)
            m_stage = Stage::Bcc;
        else if (m_text.size() >= Framing::kMaxReplyText)
            return m_state = State::Bad;
        else
            m_text.append(static_cast<char>(byData));
        break;
    case Stage::Bcc:
        return m_state = (byData == Framing::Bcc(m_text) ? State::Done : State::Bad);
    }
    return m_state;
}
