#include "link/CFrameReceiver.h"

#include "link/CRsBasicProtocol.h"

CFrameReceiver::State CFrameReceiver::Feed(uint8_t byData)
{
    if (m_state != State::NeedMore)
        return m_state;
    switch (m_stage) {
    case Stage::Stx:
        if (byData != CRsBasicProtocol::STX)
            return m_state = State::Bad;
        m_stage = Stage::Text;
        break;
    case Stage::Text:
        if (byData == CRsBasicProtocol::ETX) {
            m_byBcc ^= byData;
            m_stage = Stage::Bcc;
        } else if (m_text.size() >= CRsBasicProtocol::kMaxReplyText) {
            return m_state = State::Bad;
        } else {
            m_text.append(static_cast<char>(byData));
            m_byBcc ^= byData;
        }
        break;
    case Stage::Bcc:
        return m_state = (byData == m_byBcc ? State::Done : State::Bad);
    }
    return m_state;
}
