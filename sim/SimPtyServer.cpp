/*
 * Connects a simulated instrument to a pseudo-terminal through one background thread. Each round
 * of serve takes in the host's bytes, hands those that are due to the instrument, queues its
 * answers with their due times and writes the due ones, then sleeps until the next due time, new
 * input or a wake. The mutex guards the instrument, the queues and the record of received bytes,
 * so callers on other threads go through the locked methods. start sets everything up before the
 * thread exists, and unplug ends the thread before closing anything.
 */
#include "sim/SimPtyServer.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = SimInstrument::Clock;

namespace {

// 10 bits (start, 8 data, stop) at 9600 baud.
constexpr auto kByteTime = std::chrono::nanoseconds(1'000'000'000LL * 10 / 9600);
// The longest sleep of the loop. withInstrument does not wake the thread, so a fault set there may
// take this long to show.
constexpr auto kIdleWake = 100ms;

QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

SimPtyServer::SimPtyServer(const Options& options) : m_options(options), m_instrument(options.instrument) {}

SimPtyServer::~SimPtyServer()
{
    unplug();
}

bool SimPtyServer::start(QString* error)
{
    // The message is built before closeTerminal runs, so errno still belongs to the call that
    // failed.
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        closeTerminal();
        return false;
    };
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail(systemError("cannot create a pseudo-terminal"));
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return fail(systemError("cannot name the pseudo-terminal"));
    m_devicePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    termios raw{};
    if (m_slave < 0 || tcgetattr(m_slave, &raw) != 0)
        return fail(systemError("cannot open the pseudo-terminal"));
    // Raw mode turns off echo, line editing and signal characters; otherwise the terminal would
    // take ETX (0x03) as an interrupt instead of passing it on.
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    // readHost reads until nothing is left while holding the lock; a blocking read would stall
    // there.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);

    int pipeFds[2];
    // Non-blocking at both ends: draining stops when the pipe is empty, and wake cannot hang on a
    // full one.
    if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0)
        return fail(systemError("cannot create a pipe"));
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];

    if (!m_options.linkPath.isEmpty()) {
        // A link cannot be created over an existing name, so one left by an earlier run is removed
        // first.
        QFile::remove(m_options.linkPath);
        if (!QFile::link(m_devicePath, m_options.linkPath))
            return fail(QStringLiteral("cannot create the link %1").arg(m_options.linkPath));
    }
    if (!m_options.logPath.isEmpty()) {
        m_log.setFileName(m_options.logPath);
        if (!m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return fail(QStringLiteral("cannot write the log %1").arg(m_options.logPath));
    }
    m_stop = false;
    // Started last, since the thread uses the descriptors and the log; a failure before this has
    // no thread to stop.
    m_thread = std::thread([this] { serve(); });
    return true;
}

void SimPtyServer::unplug()
{
    if (m_thread.joinable()) {
        // The flag is set before the wake, so the woken thread sees it. The join comes before the
        // close, or the thread could poll descriptors already closed. Do not call this from inside
        // withInstrument: the thread would wait for the lock and the join for the thread.
        m_stop = true;
        wake();
        m_thread.join();
    }
    closeTerminal();
}

void SimPtyServer::closeTerminal()
{
    for (int* fd : {&m_master, &m_slave, &m_wakeRead, &m_wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (!m_options.linkPath.isEmpty() && !m_devicePath.isEmpty())
        QFile::remove(m_options.linkPath);
    m_log.close();
}

QStringList SimPtyServer::commands()
{
    std::lock_guard lock(m_mutex);
    // Clearing only moves a start mark, as the log counts its place in the same list: after a
    // clear at 5 commands, a list of 7 returns the last 2.
    return m_instrument.commands().mid(m_nCleared);
}

void SimPtyServer::clearCommands()
{
    std::lock_guard lock(m_mutex);
    m_nCleared = m_instrument.commands().size();
    m_received.clear();
}

QByteArray SimPtyServer::received()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

void SimPtyServer::wake()
{
    if (m_wakeWrite >= 0) {
        const char c = 0;
        // A failed write on a full pipe does not matter, since the bytes already in it wake the
        // thread.
        [[maybe_unused]] ssize_t n = ::write(m_wakeWrite, &c, 1);
    }
}

void SimPtyServer::serve()
{
    while (!m_stop) {
        Clock::time_point wakeAt;
        {
            // Held for the work only, not for the sleep below, so other threads get their turn.
            std::lock_guard lock(m_mutex);
            const auto now = Clock::now();
            pump(now);
            wakeAt = nextWake(now);
        }
        // A due time already past gives a wait of zero, so the loop goes round at once.
        const auto wait = std::max(Clock::duration::zero(), wakeAt - Clock::now());
        const timespec timeout{static_cast<time_t>(wait / 1s),
                               static_cast<long>((wait % 1s) / std::chrono::nanoseconds(1))};
        pollfd fds[] = {{m_master, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        // Takes nanoseconds, where poll counts whole milliseconds, too coarse for a byte time of
        // about 1.04 ms.
        ppoll(fds, 2, &timeout, nullptr);
        if (fds[1].revents & POLLIN) {
            char drain[64];
            // Emptied completely, or the next ppoll would return at once.
            while (::read(m_wakeRead, drain, sizeof drain) > 0) {
            }
        }
    }
}

// One round of work: take in what the host wrote, let the instrument act on
// what has arrived by now, and put its answers on the line.
void SimPtyServer::pump(Clock::time_point now)
{
    // The order lets an unpaced request be read, answered and written in a single round, all with
    // the same time.
    readHost(now);
    while (!m_in.empty() && m_in.front().due <= now) {
        m_instrument.receive(m_in.front().byte, now);
        m_in.pop_front();
    }
    m_instrument.advance(now);
    scheduleOutput(now);
    writeDue(now);
    logNewCommands();
}

void SimPtyServer::readHost(Clock::time_point now)
{
    uint8_t buffer[512];
    ssize_t n;
    while ((n = ::read(m_master, buffer, sizeof buffer)) > 0) {
        // Recorded on arrival, so with pacing received() may hold bytes the instrument has not
        // been given yet.
        m_received.append(reinterpret_cast<const char*>(buffer), n);
        for (ssize_t i = 0; i < n; ++i) {
            Clock::time_point due = now;
            // Each byte follows the one before it: three bytes read together are due after about
            // 1.04, 2.08 and 3.13 ms.
            if (m_options.baudPacing)
                due = std::max(now, m_inTail) + kByteTime;
            m_inTail = due;
            m_in.push_back({buffer[i], due});
        }
    }
}

void SimPtyServer::scheduleOutput(Clock::time_point now)
{
    for (const SimInstrument::Chunk& chunk : m_instrument.takeOutput()) {
        // A chunk's pause counts from the end of the output before it, which keeps chunks in order
        // and puts the gap fault's pause after the first half has gone out.
        Clock::time_point t = std::max(now, m_outTail) + chunk.pauseBefore;
        for (char c : chunk.bytes) {
            if (m_options.baudPacing)
                t += kByteTime;
            m_out.push_back({static_cast<uint8_t>(c), t});
        }
        m_outTail = t;
    }
}

void SimPtyServer::writeDue(Clock::time_point now)
{
    QByteArray due;
    while (!m_out.empty() && m_out.front().due <= now) {
        due.append(char(m_out.front().byte));
        m_out.pop_front();
    }
    if (!due.isEmpty()) {
        // A full terminal buffer (nobody reading) drops bytes, like a line with no listener.
        [[maybe_unused]] ssize_t n = ::write(m_master, due.constData(), due.size());
    }
}

Clock::time_point SimPtyServer::nextWake(Clock::time_point now) const
{
    Clock::time_point wakeAt = now + kIdleWake;
    // Both queues are in order of due time, so their front entries are enough.
    if (!m_in.empty())
        wakeAt = std::min(wakeAt, m_in.front().due);
    if (!m_out.empty())
        wakeAt = std::min(wakeAt, m_out.front().due);
    if (auto deadline = m_instrument.nextDeadline())
        wakeAt = std::min(wakeAt, *deadline);
    return wakeAt;
}

void SimPtyServer::logNewCommands()
{
    if (!m_log.isOpen())
        return;
    const QStringList& all = m_instrument.commands();
    // Continues after the last command logged, so each is written once; the flush lets the log be
    // read while the server runs.
    for (; m_nLogged < all.size(); ++m_nLogged)
        m_log.write(all[m_nLogged].toLatin1() + '\n');
    m_log.flush();
}
