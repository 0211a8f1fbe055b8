/*
 * Carries out one exchange at a time with the instrument, blocking the caller until it ends or a
 * byte is late. Commands and queries share the same handshake and differ in what follows: a single
 * ACK, or a reply frame that this side acknowledges in turn. The reply text is kept until the next
 * query.
 */
#include "link/CRsBasicProtocol.h"

#include "link/CFrameReceiver.h"
#include "link/Framing.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>

bool CRsBasicProtocol::SendCommand(const QString& strCommand)
{
    if (!Handshake(strCommand))
        return false;
    uint8_t byReply = 0;
    return ReadByte(&byReply) && byReply == Framing::ACK;
}

bool CRsBasicProtocol::Query(const QString& strCommand)
{
    // Cleared first, so a failed query can't leave an older answer to be read as the new one.
    m_strReply.clear();
    if (!Handshake(strCommand) || !ReceiveFrame())
        return false;
    const uint8_t byAck = Framing::ACK;
    if (!m_Port.Write(&byAck, 1)) {
        m_strReply.clear();
        return false;
    }
    return true;
}

// Flush, ENQ, wait for ACK, send the frame: the part both exchanges share.
bool CRsBasicProtocol::Handshake(const QString& strCommand)
{
    // A stale byte left in the input would be taken for the answer to ENQ.
    if (!FlushInput())
        return false;
    const uint8_t byEnq = Framing::ENQ;
    if (!m_Port.Write(&byEnq, 1))
        return false;
    uint8_t byReply = 0;
    if (!ReadByte(&byReply) || byReply != Framing::ACK)
        return false;
    // Cut to the limit before the check byte is computed, so that it covers exactly the text sent.
    const QByteArray text = strCommand.toLatin1().left(Framing::kMaxSendText);
    const QByteArray frame = char(Framing::STX) + text + char(Framing::ETX) + char(Framing::Bcc(text));
    return m_Port.Write(reinterpret_cast<const uint8_t*>(frame.constData()), uint32_t(frame.size()));
}

// Discards whatever the instrument sent unasked. False when it keeps talking
// for more than 500 ms.
bool CRsBasicProtocol::FlushInput()
{
    QElapsedTimer timer;
    timer.start();
    uint8_t abyScratch[255];
    while (timer.elapsed() <= kByteWaitMs && m_Port.QueuedBytes() > 0)
        m_Port.Read(abyScratch, sizeof abyScratch);
    return m_Port.QueuedBytes() == 0;
}

bool CRsBasicProtocol::ReadByte(uint8_t* pbyData)
{
    *pbyData = 0;
    const QDeadlineTimer deadline(kByteWaitMs);
    while (m_Port.QueuedBytes() == 0 && !deadline.hasExpired()) {
        if (!m_Port.WaitForInput(deadline))
            break;
    }
    if (m_Port.QueuedBytes() == 0)
        return false;
    m_Port.Read(pbyData, 1);
    // A byte that came only as the wait ran out is consumed and still a time-out.
    return !deadline.hasExpired();
}

bool CRsBasicProtocol::ReceiveFrame()
{
    CFrameReceiver receiver;
    uint8_t byData = 0;
    while (receiver.GetState() == CFrameReceiver::State::NeedMore) {
        // The wait starts anew for each byte, so a whole frame may take far longer than 500 ms.
        if (!ReadByte(&byData))
            return false;
        receiver.Feed(byData);
    }
    if (receiver.GetState() != CFrameReceiver::State::Done)
        return false;
    m_strReply = QString::fromLatin1(receiver.Text());
    return true;
}
