#pragma once

#include "sim/SimInstrument.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Serves a SimInstrument on a pseudo-terminal, in a background thread: the
// program opens the terminal's device path as if it were a serial port.
// With baud pacing, bytes in both directions take their 9600-baud line time.
class SimPtyServer
{
public:
    struct Options {
        SimInstrument::Options instrument;
        bool baudPacing = false;
        QString linkPath; // also reachable through this symbolic link
        QString logPath;  // every received command, one per line
    };

    explicit SimPtyServer(const Options& options);
    ~SimPtyServer();
    SimPtyServer(const SimPtyServer&) = delete;
    SimPtyServer& operator=(const SimPtyServer&) = delete;

    // Creates the terminal and starts serving it. False with a message on failure.
    bool start(QString* error = nullptr);
    // Closes the terminal as if the instrument's cable were pulled.
    void unplug();
    QString devicePath() const { return m_devicePath; }

    // Runs f on the instrument under the server's lock.
    template <class F>
    auto withInstrument(F f)
    {
        std::lock_guard lock(m_mutex);
        return f(m_instrument);
    }
    QStringList commands();
    void clearCommands();
    // Every byte the host wrote, as received.
    QByteArray received();

private:
    struct TimedByte {
        uint8_t byte;
        SimInstrument::Clock::time_point due;
    };

    void serve();
    void pump(SimInstrument::Clock::time_point now);
    void readHost(SimInstrument::Clock::time_point now);
    void scheduleOutput(SimInstrument::Clock::time_point now);
    void writeDue(SimInstrument::Clock::time_point now);
    SimInstrument::Clock::time_point nextWake(SimInstrument::Clock::time_point now) const;
    void logNewCommands();
    void wake();
    void closeTerminal();

    Options m_options;
    SimInstrument m_instrument;
    std::mutex m_mutex;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_master = -1;
    int m_slave = -1; // held open so the terminal stays raw and never hangs up
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    QString m_devicePath;
    std::deque<TimedByte> m_in;
    std::deque<TimedByte> m_out;
    SimInstrument::Clock::time_point m_inTail{};
    SimInstrument::Clock::time_point m_outTail{};
    QByteArray m_received;
    QFile m_log;
    qsizetype m_nLogged = 0;
    qsizetype m_nCleared = 0;
};
