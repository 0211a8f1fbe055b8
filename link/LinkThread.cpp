/*
 * Runs queued jobs in order, either on a thread of its own or, in stepped mode, on whichever
 * thread calls RunNextJob(). Both modes finish the waiting jobs before destruction ends.
 */
#include "link/LinkThread.h"

#include "data/BlockTerminationSignals.h"

LinkThread::LinkThread(Mode nMode)
    : m_nMode(nMode)
    , m_pWorker(std::make_unique<QObject>())
    , m_pReceiver(std::make_unique<QObject>())
{
    if (m_nMode == Mode::Stepped)
        return;
    m_thread.setObjectName(QStringLiteral("link"));
    m_pWorker->moveToThread(&m_thread);
    m_thread.start();
    Enqueue(BlockTerminationSignals);
}

LinkThread::~LinkThread()
{
    if (m_nMode == Mode::Stepped) {
        while (RunNextJob()) {
        }
        return;
    }
    // Queued behind the waiting jobs; a direct quit() could leave them unrun.
    Enqueue([this] { m_thread.quit(); });
    m_thread.wait();
}

bool LinkThread::RunNextJob()
{
    if (m_stepped.empty())
        return false;
    const std::function<void()> job = std::move(m_stepped.front());
    // Removed before it runs, so the job may itself enqueue or run others.
    m_stepped.pop_front();
    job();
    return true;
}

void LinkThread::Enqueue(std::function<void()> job)
{
    if (m_nMode == Mode::Stepped) {
        m_stepped.push_back(std::move(job));
        return;
    }
    QMetaObject::invokeMethod(m_pWorker.get(), std::move(job), Qt::QueuedConnection);
}
