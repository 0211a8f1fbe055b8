#pragma once

#include "sim/SimPtyServer.h"

#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

// Simulated instruments on pseudo-terminals, served in-process, and a port
// list that points at them. Restores KESTRIX_PORTS afterwards.
class SimFixture
{
public:
    SimFixture() : m_savedPorts(qgetenv("KESTRIX_PORTS")), m_hadPorts(qEnvironmentVariableIsSet("KESTRIX_PORTS")) {}
    ~SimFixture()
    {
        if (m_hadPorts)
            qputenv("KESTRIX_PORTS", m_savedPorts);
        else
            qunsetenv("KESTRIX_PORTS");
    }

    SimPtyServer& add(const SimInstrument::Options& options = {}, bool baudPacing = false)
    {
        SimPtyServer::Options serverOptions;
        serverOptions.instrument = options;
        serverOptions.baudPacing = baudPacing;
        auto server = std::make_unique<SimPtyServer>(serverOptions);
        if (!server->start())
            qFatal("cannot start the simulator");
        m_servers.push_back(std::move(server));
        return *m_servers.back();
    }

    // A path that stands for a port with no device behind it.
    static inline const QString kMissingPort = QStringLiteral("/nonexistent/kestrix-port");

    // The port list: device paths, or any other path standing for a missing port.
    static void setPorts(const QStringList& paths) { qputenv("KESTRIX_PORTS", paths.join(':').toLocal8Bit()); }

private:
    QByteArray m_savedPorts;
    bool m_hadPorts;
    std::vector<std::unique_ptr<SimPtyServer>> m_servers;
};
