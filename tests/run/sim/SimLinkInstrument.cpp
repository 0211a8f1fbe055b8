/*
 * Speaks the host's half of the serial exchange to the simulator's engine and charges the bytes'
 * time to the virtual clock. Command() and Query() both go through Exchange(), which sends ENQ,
 * expects ACK, sends the framed text and reads the answer, and both log the outcome even when it
 * failed. Time therefore passes inside a link job, and a timer may be overdue when the job
 * returns.
 */
#include "run/sim/SimLinkInstrument.h"

#include "link/CDiduzovIntl.h"
#include "link/Framing.h"
#include "run/sim/VirtualClock.h"

namespace {

constexpr qint64 kByteUs = 1042;    // one byte at 9600 baud
constexpr qint64 kByteWaitMs = 500; // the host's wait for a byte that does not come

SimInstrument::Options Options(int nModel)
{
    SimInstrument::Options options;
    options.model = nModel;
    return options;
}

} // namespace

SimLinkInstrument::SimLinkInstrument(VirtualClock& clock, int nModel)
    : m_clock(clock)
    , m_engine(Options(nModel))
{
}

SimInstrument::Clock::time_point SimLinkInstrument::Now() const
{
    return SimInstrument::Clock::time_point(std::chrono::milliseconds(m_clock.SteadyMs()));
}

SimInstrument& SimLinkInstrument::EngineNow()
{
    // The engine has no clock of its own running; it has to be told the time before its state is
    // read.
    m_engine.advance(Now());
    return m_engine;
}

void SimLinkInstrument::Feed(const QByteArray& bytes)
{
    for (char c : bytes) {
        m_engine.receive(uint8_t(c), Now());
        // Rounded to whole milliseconds for each byte: (1042 + 500) / 1000 = 1.
        m_clock.AdvanceBy((kByteUs + 500) / 1000);
    }
}

QByteArray SimLinkInstrument::Output()
{
    QByteArray bytes;
    for (const SimInstrument::Chunk& chunk : m_engine.takeOutput())
        bytes += chunk.bytes;
    // Rounded down once for the whole answer: 30 bytes take 30 * 1042 / 1000 = 31 ms.
    m_clock.AdvanceBy(bytes.size() * kByteUs / 1000);
    return bytes;
}

std::optional<QByteArray> SimLinkInstrument::Exchange(const QByteArray& text, bool bQuery)
{
    Feed(QByteArray(1, char(Framing::ENQ)));
    if (Output() != QByteArray(1, char(Framing::ACK))) {
        m_clock.AdvanceBy(kByteWaitMs);
        return std::nullopt;
    }
    // The check byte is computed over the text alone, without STX and ETX.
    Feed(char(Framing::STX) + text + char(Framing::ETX) + char(Framing::Bcc(text)));
    const QByteArray answer = Output();
    if (!bQuery) {
        if (answer == QByteArray(1, char(Framing::ACK)))
            return answer;
        m_clock.AdvanceBy(kByteWaitMs);
        return std::nullopt;
    }
    // At least STX, ETX and the check byte must be there, which also keeps the indexes in range; a
    // 7-byte answer holds 4 bytes of text.
    const bool bFramed = answer.size() >= 3 && answer.front() == char(Framing::STX)
        && answer.at(answer.size() - 2) == char(Framing::ETX);
    const QByteArray reply = bFramed ? answer.mid(1, answer.size() - 3) : QByteArray();
    // back() is a char and may be negative, so without the cast a check byte of 0x80 or more could
    // not match.
    if (!bFramed || uint8_t(answer.back()) != Framing::Bcc(reply)) {
        m_clock.AdvanceBy(kByteWaitMs);
        return std::nullopt;
    }
    Feed(QByteArray(1, char(Framing::ACK)));
    return reply;
}

bool SimLinkInstrument::Command(const QByteArray& text)
{
    Sent sent{m_clock.SteadyMs(), 0, QString::fromLatin1(text), false, {}};
    sent.bAnswered = Exchange(text, false).has_value();
    sent.nDoneMs = m_clock.SteadyMs();
    m_log.push_back(sent);
    return sent.bAnswered;
}

std::optional<QString> SimLinkInstrument::Query(const QByteArray& text)
{
    Sent sent{m_clock.SteadyMs(), 0, QString::fromLatin1(text), false, {}};
    const std::optional<QByteArray> reply = Exchange(text, true);
    sent.bAnswered = reply.has_value();
    sent.strReply = QString::fromLatin1(reply.value_or(QByteArray()));
    sent.nDoneMs = m_clock.SteadyMs();
    m_log.push_back(sent);
    if (!reply)
        return std::nullopt;
    return sent.strReply;
}

bool SimLinkInstrument::QueryStatus(uint8_t* pbyStatus)
{
    *pbyStatus = 0;
    // The output was set to 0 first, so a failed query leaves 0 there and only the return value
    // tells it from a real 0.
    const std::optional<QString> reply = Query("QB");
    if (reply)
        *pbyStatus = CDiduzovIntl::StatusFromReply(*reply);
    return reply.has_value();
}

bool SimLinkInstrument::QueryErrorText(QString& strError)
{
    const std::optional<QString> reply = Query("QQ");
    strError = CDiduzovIntl::ErrorTextFromReply(reply.value_or(QString()));
    return reply.has_value();
}

bool SimLinkInstrument::QueryTestTime(int* pnSeconds)
{
    *pnSeconds = 0;
    const std::optional<QString> reply = Query("QF");
    // False both when no reply came and when the reply holds no time.
    return reply && CDiduzovIntl::SecondsFromReply(*reply, pnSeconds);
}

bool SimLinkInstrument::QueryModel(int* pnMachineType)
{
    *pnMachineType = 0;
    const std::optional<QString> reply = Query("QT");
    if (reply)
        *pnMachineType = CDiduzovIntl::MachineTypeFromReply(*reply);
    return reply.has_value();
}

bool SimLinkInstrument::SendStepParameters(const CExecData* pData)
{
    const std::optional<QString> identity = Query("QA");
    if (!identity || identity->startsWith(CDiduzovIntl::kIdentityCurrent))
        return false;
    // Stops at the first command not acknowledged; those before it have already reached the
    // instrument.
    for (const QString& strCommand : CDiduzovIntl::StepCommands(*pData)) {
        if (!Command(strCommand.toLatin1()))
            return false;
    }
    return true;
}
