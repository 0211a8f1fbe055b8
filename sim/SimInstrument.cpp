/*
 * Plays the instrument's end of the line: receive runs a byte-wise state machine (ENQ, STX, text,
 * ETX, check byte), and a frame with the right check byte reaches onFrame, which answers a query
 * or executes a command. Answers are queued as chunks until takeOutput collects them. There is no
 * clock or thread inside; the test timer moves only when advance is called with the current time,
 * so code that reads or changes the test state advances first. The selected fault alters the
 * answers on their way out, or stops input altogether.
 */
#include "sim/SimInstrument.h"

#include <algorithm>


using namespace std::chrono_literals;

namespace {

constexpr auto kFrameTimeout = 1s;   // a half-received frame is dropped after this
constexpr auto kGapPause = 600ms;    // longer than the host's 500 ms byte limit
constexpr auto kNoiseInterval = 20ms;
constexpr int kOverlongText = 255;

// Exclusive-or of the text bytes and ETX; STX is left out. For "CA" it is 0x03 ^ 0x43 ^ 0x41 =
// 0x01.
uint8_t checkByte(const QByteArray& text)
{
    uint8_t bcc = SimInstrument::ETX;
    for (char c : text)
        bcc ^= static_cast<uint8_t>(c);
    return bcc;
}

} // namespace

SimInstrument::SimInstrument(const Options& options) : m_options(options) {}

std::optional<SimInstrument::Fault> SimInstrument::faultFromName(const QString& name)
{
    static const QHash<QString, Fault> names = {
        {"none", Fault::None},         {"silence", Fault::Silence},
        {"wrong-ack", Fault::WrongAck}, {"wrong-bcc", Fault::WrongBcc},
        {"no-stx", Fault::MissingStx}, {"overlong", Fault::Overlong},
        {"gap", Fault::Gap},           {"noise", Fault::Noise},
    };
    auto it = names.find(name);
    // An unknown name gives no value, which differs from the name "none", a valid choice that
    // turns faults off.
    if (it == names.end())
        return std::nullopt;
    return *it;
}

void SimInstrument::setFault(Fault fault)
{
    m_fault = fault;
    // A frame begun under the old fault is dropped, and the cleared noise time makes the first
    // noise due at the next advance.
    m_rx = RxState::Idle;
    m_nextNoise = {};
}

void SimInstrument::receive(uint8_t byte, Clock::time_point now)
{
    if (m_fault == Fault::Silence)
        return;
    // The limit runs from the previous byte, not from the start of the frame, so a slow frame
    // survives as long as each gap stays within it.
    if (m_rx != RxState::Idle && now - m_lastByte > kFrameTimeout)
        m_rx = RxState::Idle;
    m_lastByte = now;

    switch (m_rx) {
    case RxState::Idle:
    case RxState::AwaitHostAck:
        if (byte == ENQ) {
            send(QByteArray(1, char(m_fault == Fault::WrongAck ? NAK : ACK)));
            // The state moves on even after a NAK, so a host that sends its frame regardless is
            // still heard.
            m_rx = RxState::AwaitStx;
        } else {
            m_rx = RxState::Idle; // the host's ACK of a reply, or line noise
        }
        break;
    case RxState::AwaitStx:
        if (byte == STX) {
            m_text.clear();
            m_rx = RxState::InText;
        } else if (byte == ENQ) {
            // A repeated ENQ is answered again and the wait for STX goes on; other bytes are
            // ignored here.
            send(QByteArray(1, char(ACK)));
        }
        break;
    case RxState::InText:
        if (byte == ETX)
            m_rx = RxState::AwaitBcc;
        else if (m_text.size() < 256)
            m_text.append(char(byte));
        else
            m_rx = RxState::Idle;
        break;
    case RxState::AwaitBcc:
        // Set before onFrame, which may move the state on to AwaitHostAck. A wrong check byte gets
        // no answer at all.
        m_rx = RxState::Idle;
        if (byte == checkByte(m_text))
            onFrame(m_text, now);
        break;
    }
}

void SimInstrument::onFrame(const QByteArray& text, Clock::time_point now)
{
    // Brings the timer up to date first, so that a status query sees a test that has just ended
    // and "CA" does not pause it.
    advance(now);
    // Recorded before it is judged, so refused and unknown commands are listed too.
    m_commands.append(QString::fromLatin1(text));
    if (text.startsWith('Q')) {
        if (auto reply = answerQuery(text)) {
            sendReply(*reply);
            m_rx = RxState::AwaitHostAck;
        }
    } else if (execute(text, now)) {
        send(QByteArray(1, char(ACK)));
    }
}

void SimInstrument::overrideReply(const QByteArray& query, const QByteArray& reply)
{
    m_overrides.insert(query, reply);
}

std::optional<QByteArray> SimInstrument::answerQuery(const QByteArray& text) const
{
    // A scripted reply replaces the whole text, so it must bring its own "A" and letter; it is
    // still framed and subject to the fault.
    if (auto it = m_overrides.find(text); it != m_overrides.end())
        return *it;
    if (text.size() != 2)
        return std::nullopt;
    // Every reply starts with "A" and the command's second letter.
    const QByteArray head = QByteArray("A") + text[1];
    switch (text[1]) {
    case 'A':
        return head + (m_options.oldFirmware ? "ORVANTEC, PALDOR KESTRIX V0.90"
                                             : "ORVANTEC, DIDUZOVI KESTRIX V1.20");
    case 'T':
        return head + (m_options.model == 17 ? "1" : m_options.model == 1 ? "0" : "9");
    case 'B':
        return head + statusText();
    case 'Q':
        return head + QByteArray::number(m_nError);
    case 'F':
        return head + timerText();
    default:
        return std::nullopt;
    }
}

bool SimInstrument::execute(const QByteArray& text, Clock::time_point now)
{
    if (text.size() < 2)
        return false;
    // Refusal comes before any effect: a refused command changes no state and gets no ACK.
    for (const QByteArray& prefix : m_refused) {
        if (text.startsWith(prefix))
            return false;
    }
    const QByteArray name = text.left(2);
    if (text.size() == 2) {
        // One command both starts and pauses: "CA" starts an idle test, pauses a running one and
        // resumes a paused one. It is acknowledged even when an error keeps the test from
        // starting.
        if (name == "CA") {
            if (m_bRunning)
                togglePause(now);
            else
                start(now);
            return true;
        }
        if (name == "CB") {
            stop();
            return true;
        }
        if (name == "CC") {
            m_bLineOn = true;
            return true;
        }
        if (name == "CD") {
            m_bLineOn = false;
            stop();
            return true;
        }
        if (name == "PN") {
            m_nError = 0;
            return true;
        }
    }
    if (name[0] == 'P' && name[1] >= 'C' && name[1] <= 'K') {
        // Drops the earlier value of the same command, so parameter finds just the latest: "PD500"
        // after "PD300" leaves "500" for "PD".
        m_parameters.erase(std::remove_if(m_parameters.begin(), m_parameters.end(),
                                          [&](const QString& p) { return p.startsWith(QLatin1String(name)); }),
                           m_parameters.end());
        m_parameters.append(QString::fromLatin1(text));
        return true;
    }
    return false;
}

QString SimInstrument::parameter(const QString& command) const
{
    for (const QString& p : m_parameters) {
        if (p.startsWith(command))
            return p.mid(command.size());
    }
    return {};
}

void SimInstrument::start(Clock::time_point now)
{
    // An error blocks every start until "PN" clears it.
    if (m_nError != 0)
        return;
    // The armed error is used up by this start, which fails with it; after "PN" the next start
    // runs.
    if (m_nPendingError != 0) {
        m_nError = m_nPendingError;
        m_nPendingError = 0;
        return;
    }
    m_bRunning = true;
    m_bPaused = false;
    m_bEnded = false;
    m_nElapsed = 0;
    m_dElapsedBase = 0;
    m_resumedAt = now;
}

void SimInstrument::startLocally(Clock::time_point now)
{
    advance(now);
    if (!m_bRunning)
        start(now);
}

void SimInstrument::togglePause(Clock::time_point now)
{
    // The test may have ended since the last advance, and then there is nothing to pause.
    advance(now);
    if (!m_bRunning)
        return;
    if (m_bPaused) {
        m_resumedAt = now;
    } else {
        // Banks the stretch that ends here, so paused time never counts. At a time scale of 10, 3
        // s of running, a 60 s pause and 2 s more give 30 + 20 = 50 instrument seconds.
        m_dElapsedBase += std::chrono::duration<double>(now - m_resumedAt).count() * m_options.timeScale;
    }
    m_bPaused = !m_bPaused;
}

void SimInstrument::stop()
{
    // The elapsed seconds stay as they are, so the timer shows where the test stopped until the
    // next start.
    m_bRunning = false;
    m_bPaused = false;
    m_bEnded = false;
}

void SimInstrument::raiseError(int code, Clock::time_point now)
{
    // Runs the timer up to this moment before stop freezes it.
    advance(now);
    stop();
    m_nError = code;
}

void SimInstrument::advance(Clock::time_point now)
{
    if (m_fault == Fault::Noise && now >= m_nextNoise) {
        send(QByteArray("\x7e\xaa", 2));
        // Counted from now rather than from the missed time, so a late call sends one piece of
        // noise and not a backlog.
        m_nextNoise = now + kNoiseInterval;
    }
    if (!m_bRunning || m_bPaused)
        return;
    const int total = stepSeconds();
    const double elapsed =
        m_dElapsedBase + std::chrono::duration<double>(now - m_resumedAt).count() * m_options.timeScale;
    m_nElapsed = static_cast<int>(elapsed);
    // Without a loaded test time the total is 0, so a started test ends at the first advance.
    if (m_nElapsed >= total) {
        m_nElapsed = total;
        m_bRunning = false;
        m_bEnded = true;
    }
}

std::optional<SimInstrument::Clock::time_point> SimInstrument::nextDeadline() const
{
    // Only noise has to be sent unasked; the test timer is worked out whenever advance runs, so it
    // needs no deadline.
    if (m_fault == Fault::Noise)
        return m_nextNoise;
    return std::nullopt;
}

uint8_t SimInstrument::status() const
{
    uint8_t status = 0;
    if (m_bRunning)
        status |= 0x02;
    if (m_bEnded)
        status |= 0x04;
    if (m_bLineOn)
        status |= 0x10;
    if (m_nError != 0)
        status |= 0x20;
    if (m_bRunning && m_bPaused)
        status |= 0x80;
    return status;
}

QByteArray SimInstrument::statusText() const
{
    const uint8_t s = status();
    // Low half first, then high half, each as a character from '0' up: running with the line on is
    // 0x12 and gives "21".
    return QByteArray(1, char('0' + (s & 0x0F))) + char('0' + (s >> 4));
}

// The step's test time from its "PF" parameter, 0 before one was loaded.
int SimInstrument::stepSeconds() const
{
    // "PF0/1/30" gives 90 seconds; a value without exactly three parts counts as 0.
    const QStringList hms = parameter("PF").split('/');
    return hms.size() == 3 ? hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt() : 0;
}

// The timer counts the step's test time down to 0.
QByteArray SimInstrument::timerText() const
{
    // With 90 s loaded and 25 s elapsed, 65 s are left and the text is "0/1/5", without leading
    // zeros.
    const int nLeft = std::max(0, stepSeconds() - m_nElapsed);
    return QByteArray::number(nLeft / 3600) + '/' + QByteArray::number(nLeft % 3600 / 60) + '/'
           + QByteArray::number(nLeft % 60);
}

void SimInstrument::sendReply(const QByteArray& text)
{
    QByteArray body = text;
    if (m_fault == Fault::Overlong)
        body = body.leftJustified(kOverlongText, ' ');
    QByteArray frame;
    if (m_fault != Fault::MissingStx)
        frame.append(char(STX));
    frame.append(body);
    frame.append(char(ETX));
    // Taken over the padded body, so an overlong reply is wrong in its length alone.
    uint8_t bcc = checkByte(body);
    // Flipping all bits can never give the right byte back.
    if (m_fault == Fault::WrongBcc)
        bcc ^= 0xFF;
    frame.append(char(bcc));

    if (m_fault == Fault::Gap) {
        // The reply "AB21" makes a frame of 7 bytes: 3 go out at once and 4 after the pause.
        const qsizetype half = frame.size() / 2;
        send(frame.left(half));
        send(frame.mid(half), kGapPause);
    } else {
        send(frame);
    }
}

void SimInstrument::send(const QByteArray& bytes, std::chrono::milliseconds pause)
{
    m_output.push_back({pause, bytes});
}

std::vector<SimInstrument::Chunk> SimInstrument::takeOutput()
{
    return std::exchange(m_output, {});
}
