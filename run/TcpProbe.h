#pragma once

#include <QString>

// Whether a TCP connection to host:port can be made within a time, by plain
// socket calls: the network module and what it loads stay out of every
// process that never watches a connection.
namespace TcpProbe {

// What went wrong, empty when the connection was made (and closed again).
QString Try(const QString& strHost, quint16 nPort, int nTimeoutMs);

} // namespace TcpProbe
