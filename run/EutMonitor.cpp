/*
 * Passes a worker's failure and recovery signals on as the monitor's own, creating the worker on
 * the first Start and ignoring later ones.
 */
#include "run/EutMonitor.h"

#include "run/MonitorWorker.h"

EutMonitor::EutMonitor(MonitorSetup setup, QObject* pParent)
    : QObject(pParent)
    , m_setup(std::move(setup))
{
}

EutMonitor::~EutMonitor() = default;

void EutMonitor::Start()
{
    if (m_pWorker)
        return;
    m_pWorker = std::make_unique<MonitorWorker>(m_setup);
    // Connected before the worker starts, so a signal sent during its start is passed on too.
    connect(m_pWorker.get(), &MonitorWorker::Failed, this, &EutMonitor::Failed);
    connect(m_pWorker.get(), &MonitorWorker::Recovered, this, &EutMonitor::Recovered);
    m_pWorker->Start();
}
