#include "app/TerminationSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor: the event loop reads the other end.
int g_anPipe[2] = {-1, -1};
// Install's: catching for the process's life, and the status of a signal
// before anyone listens (-1: 128 plus its number).
std::atomic_bool g_bInstalled{false};
std::atomic_int g_nEarlyExit{-1};
std::atomic_bool g_bListened{false};
// The dispositions found, restored when catching was only for a listener's life.
struct sigaction g_aBefore[3];

// A closed terminal (SIGHUP) ends a run as surely as a kill does.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnSignal(int nSignal)
{
    if (g_bInstalled && !g_bListened)
        ::_exit(g_nEarlyExit >= 0 ? int(g_nEarlyExit) : 128 + nSignal);
    // The code interrupted may be about to read errno (a journal's write is).
    const int nSavedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(nSignal);
    [[maybe_unused]] const ssize_t nWritten = ::write(g_anPipe[0], &byte, 1);
    errno = nSavedErrno;
}

bool IsCatching()
{
    return g_anPipe[0] >= 0;
}

// False, with errno, when the descriptors the handler writes to cannot be made.
bool Catch()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_anPipe) != 0) {
        g_anPipe[0] = g_anPipe[1] = -1;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &g_aBefore[i]);
        if (g_aBefore[i].sa_handler != SIG_IGN)
            sigaction(kSignals[i], &action, nullptr);
    }
    return true;
}

void LetGo()
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_aBefore[i], nullptr);
    for (int& nFd : g_anPipe) {
        ::close(nFd);
        nFd = -1;
    }
}

} // namespace

QString TerminationSignals::Install(std::optional<int> earlyExit)
{
    g_nEarlyExit = earlyExit.value_or(-1);
    if (!IsCatching() && !Catch())
        return QStringLiteral("termination signals cannot be caught (%1), so none could stop the instrument")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    g_bInstalled = true;
    return {};
}

TerminationSignals::TerminationSignals(QObject* pParent)
    : QObject(pParent)
{
    if (!IsCatching())
        Catch();
    if (!IsCatching())
        return;
    m_pNotifier = new QSocketNotifier(g_anPipe[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &TerminationSignals::OnReadable);
    g_bListened = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!g_bInstalled && IsCatching())
        LetGo();
}

QString TerminationSignals::Name(int nSignal)
{
    switch (nSignal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("SIGTERM");
    }
}

void TerminationSignals::OnReadable()
{
    unsigned char byte = 0;
    while (::read(g_anPipe[1], &byte, 1) == 1)
        emit Received(byte);
}
