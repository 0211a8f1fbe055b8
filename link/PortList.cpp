/*
 * Lists the device paths afresh at each call and cuts the list to its first kMaxPorts entries.
 */
#include "link/PortList.h"

#include <QSerialPortInfo>
#include <QtGlobal>
#include <algorithm>

QStringList PortList::devices()
{
    QStringList paths;
    // A variable that is set but empty gives an empty list; the system's ports are then not asked
    // for.
    if (qEnvironmentVariableIsSet("KESTRIX_PORTS")) {
        paths = qEnvironmentVariable("KESTRIX_PORTS").split(':', Qt::SkipEmptyParts);
    } else {
        auto ports = QSerialPortInfo::availablePorts();
        std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
            return a.portName() < b.portName();
        });
        for (const QSerialPortInfo& port : ports)
            paths.append(port.systemLocation());
    }
    return paths.mid(0, kMaxPorts);
}
