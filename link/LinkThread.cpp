#include "link/LinkThread.h"

#include "data/BlockTerminationSignals.h"

LinkThread::LinkThread()
    : m_pWorker(std::make_unique<QObject>())
    , m_pReceiver(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("link"));
    m_pWorker->moveToThread(&m_thread);
    m_thread.start();
    Enqueue(BlockTerminationSignals);
}

LinkThread::~LinkThread()
{
    Enqueue([this] { m_thread.quit(); });
    m_thread.wait();
}

void LinkThread::Enqueue(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_pWorker.get(), std::move(job), Qt::QueuedConnection);
}
