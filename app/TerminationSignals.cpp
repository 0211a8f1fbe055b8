#include "app/TerminationSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor: the event loop reads the other end.
int g_anPipe[2] = {-1, -1};

void OnSignal(int nSignal)
{
    const unsigned char byte = static_cast<unsigned char>(nSignal);
    [[maybe_unused]] const ssize_t nWritten = ::write(g_anPipe[0], &byte, 1);
}

void Handle(int nSignal, void (*pHandler)(int))
{
    struct sigaction action = {};
    action.sa_handler = pHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(nSignal, &action, nullptr);
}

// A closed terminal (SIGHUP) ends a run as surely as a kill does.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

TerminationSignals::TerminationSignals(QObject* pParent)
    : QObject(pParent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_anPipe) != 0)
        return;
    m_pNotifier = new QSocketNotifier(g_anPipe[1], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &TerminationSignals::OnReadable);
    for (int nSignal : kSignals)
        Handle(nSignal, OnSignal);
}

TerminationSignals::~TerminationSignals()
{
    for (int nSignal : kSignals)
        Handle(nSignal, SIG_DFL);
    for (int& nFd : g_anPipe) {
        if (nFd >= 0)
            ::close(nFd);
        nFd = -1;
    }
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
