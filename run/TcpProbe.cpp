/*
 * Tests whether a host accepts a TCP connection by looking up its addresses and trying them in
 * turn until one connects. One deadline, set before the lookup, covers all attempts, so time spent
 * on the lookup or on one address is lost to the next. Failures travel as errno values and become
 * text at the end.
 */
#include "run/TcpProbe.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The texts the operator knows from earlier versions, where they differ
// from the system's.
QString FailureText(int nError)
{
    switch (nError) {
    case ETIMEDOUT:
        return QStringLiteral("Socket operation timed out");
    case ENETUNREACH:
        return QStringLiteral("Network unreachable");
    case EHOSTUNREACH:
        return QStringLiteral("Host unreachable");
    default:
        return QString::fromLocal8Bit(std::strerror(nError));
    }
}

struct AddressesDeleter {
    void operator()(addrinfo* pAddresses) const { freeaddrinfo(pAddresses); }
};

// 0 when connected, else the errno of the failure (ETIMEDOUT at the deadline).
int Connect(const addrinfo& address, const QDeadlineTimer& deadline)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return errno;
    // On a non-blocking socket EINPROGRESS means the attempt goes on; the poll below waits for its
    // outcome.
    int nError = ::connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
    if (nError == EINPROGRESS) {
        pollfd wait {fd, POLLOUT, 0};
        int nReady = 0;
        // A signal restarts the wait with the time that is left, not the full time-out.
        while ((nReady = ::poll(&wait, 1, int(deadline.remainingTime()))) < 0 && errno == EINTR) {
        }
        // Writable does not mean connected: a refused attempt wakes the poll too. SO_ERROR then
        // puts the real outcome into nError, 0 for success.
        socklen_t nSize = sizeof nError;
        if (nReady <= 0)
            nError = nReady == 0 ? ETIMEDOUT : errno;
        else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &nError, &nSize) != 0)
            nError = errno;
    }
    ::close(fd);
    return nError;
}

} // namespace

QString TcpProbe::Try(const QString& strHost, quint16 nPort, int nTimeoutMs)
{
    const QDeadlineTimer deadline(nTimeoutMs);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pFound = nullptr;
    if (::getaddrinfo(strHost.toUtf8().constData(), QByteArray::number(nPort).constData(), &hints, &pFound) != 0)
        return QStringLiteral("Host not found");
    const std::unique_ptr<addrinfo, AddressesDeleter> addresses(pFound);
    // Stands when the lookup used up the time and no address was tried; otherwise the last address
    // tried gives the error.
    int nError = ETIMEDOUT;
    for (const addrinfo* pAddress = pFound; pAddress != nullptr && !deadline.hasExpired(); pAddress = pAddress->ai_next) {
        if ((nError = Connect(*pAddress, deadline)) == 0)
            return {};
    }
    return FailureText(nError);
}
