#include "run/EutMonitor.h"

#include "data/BlockTerminationSignals.h"
#include "run/MonitorWorker.h"

EutMonitor::EutMonitor(MonitorSetup setup, QObject* pParent)
    : QObject(pParent)
    , m_setup(std::move(setup))
{
    m_thread.setObjectName(QStringLiteral("monitor"));
}

EutMonitor::~EutMonitor()
{
    if (!m_thread.isRunning())
        return;
    // The worker goes on its own thread, with its socket, program or port.
    QMetaObject::invokeMethod(m_pWorker, [this] { delete m_pWorker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void EutMonitor::Start()
{
    if (m_thread.isRunning())
        return;
    m_thread.start();
    m_pWorker = new MonitorWorker(m_setup); // deleted on its thread when the monitor goes
    m_pWorker->moveToThread(&m_thread);
    connect(m_pWorker, &MonitorWorker::Failed, this, &EutMonitor::Failed);
    connect(m_pWorker, &MonitorWorker::Recovered, this, &EutMonitor::Recovered);
    QMetaObject::invokeMethod(m_pWorker, [pWorker = m_pWorker] {
        BlockTerminationSignals();
        pWorker->Start();
    });
}
