#pragma once

#include <QStringList>

// The serial ports the program looks at, as device paths; port number n is
// entry n - 1. Either the colon-separated paths of KESTRIX_PORTS, or the
// system's serial ports in name order.
namespace PortList {

inline constexpr int kMaxPorts = 127;

QStringList devices();

} // namespace PortList
