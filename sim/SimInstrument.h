#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The instrument's side of the serial protocol and a model of its state: the
// EUT line, the test timer of the loaded step, pause, errors and the loaded
// parameters. Pure logic: bytes and the current time go in, bytes come out.
// Not thread-safe; SimPtyServer serialises access.
class SimInstrument
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Fault {
        None,
        Silence,    // ignores everything: a present but silent port
        WrongAck,   // answers ENQ with NAK instead of ACK
        WrongBcc,   // reply frames carry a wrong check byte
        MissingStx, // reply frames start without STX
        Overlong,   // reply frames carry 255 text bytes
        Gap,        // a pause of 600 ms in the middle of every reply frame
        Noise,      // chatters junk bytes all the time
    };

    struct Options {
        int model = 17;           // machine type code: 1 or 17
        bool oldFirmware = false; // answers "QA" with the older identity
        double timeScale = 1.0;   // instrument seconds per real second
    };

    // A piece of output, sent after the given pause.
    struct Chunk {
        std::chrono::milliseconds pauseBefore{0};
        QByteArray bytes;
    };

    static constexpr uint8_t STX = 0x02;
    static constexpr uint8_t ETX = 0x03;
    static constexpr uint8_t ENQ = 0x05;
    static constexpr uint8_t ACK = 0x06;
    static constexpr uint8_t NAK = 0x15;

    explicit SimInstrument(const Options& options);

    void receive(uint8_t byte, Clock::time_point now);
    // Lets the test timer run up to now; emits noise when that fault is on.
    void advance(Clock::time_point now);
    std::vector<Chunk> takeOutput();
    // When advance() next has something to do (noise), if ever.
    std::optional<Clock::time_point> nextDeadline() const;

    void setFault(Fault fault);
    Fault fault() const { return m_fault; }
    void raiseErrorAtNextStart(int code) { m_nPendingError = code; }
    void raiseError(int code, Clock::time_point now);
    // A test started from the instrument's own front panel.
    void startLocally(Clock::time_point now);
    // Answers the query with exactly this reply text, to script odd replies.
    void overrideReply(const QByteArray& query, const QByteArray& reply);
    // Leaves commands starting with prefix unacknowledged.
    void refuse(const QByteArray& prefix) { m_refused.append(prefix); }

    uint8_t status() const;
    int errorCode() const { return m_nError; }
    int elapsedSeconds() const { return m_nElapsed; }
    bool lineOn() const { return m_bLineOn; }
    const QStringList& commands() const { return m_commands; }
    // The last value received for each parameter command, e.g. "PD" -> "500".
    QString parameter(const QString& command) const;

    static std::optional<Fault> faultFromName(const QString& name);

private:
    enum class RxState { Idle, AwaitStx, InText, AwaitBcc, AwaitHostAck };

    void onFrame(const QByteArray& text, Clock::time_point now);
    std::optional<QByteArray> answerQuery(const QByteArray& text) const;
    bool execute(const QByteArray& text, Clock::time_point now);
    void sendReply(const QByteArray& text);
    void send(const QByteArray& bytes, std::chrono::milliseconds pause = {});
    void start(Clock::time_point now);
    void togglePause(Clock::time_point now);
    void stop();
    QByteArray statusText() const;
    int stepSeconds() const;
    QByteArray timerText() const;

    Options m_options;
    Fault m_fault = Fault::None;
    RxState m_rx = RxState::Idle;
    QByteArray m_text;
    uint8_t m_bcc = 0;
    Clock::time_point m_lastByte{};
    std::vector<Chunk> m_output;
    Clock::time_point m_nextNoise{};
    QStringList m_commands;
    QStringList m_parameters; // "PDxxx" style, the last of each command
    QHash<QByteArray, QByteArray> m_overrides;
    QList<QByteArray> m_refused;

    bool m_bLineOn = false;
    bool m_bRunning = false;
    bool m_bPaused = false;
    bool m_bEnded = false;
    int m_nError = 0;
    int m_nPendingError = 0;
    int m_nElapsed = 0;        // whole instrument seconds of the current step
    double m_dElapsedBase = 0; // instrument seconds before the last resume
    Clock::time_point m_resumedAt{};
};
