#include "exec/RunGuard.h"

#include "exec/CRunSequencer.h"
#include "exec/JournalRecorder.h"
#include "link/LinkThread.h"

#include <QSemaphore>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The guarded runs; touched on the window's thread only.
std::vector<RunGuard*>& Guards()
{
    static std::vector<RunGuard*> guards;
    return guards;
}

// Waits until every job posted to the link so far has run, or nWaitMs.
void WaitForLink(LinkThread& link, int nWaitMs)
{
    auto pDone = std::make_shared<QSemaphore>();
    link.Post([pDone] { pDone->release(); });
    pDone->tryAcquire(1, nWaitMs);
}

} // namespace

RunGuard::RunGuard(CRunSequencer& sequencer, LinkThread& link, JournalRecorder& recorder)
    : m_sequencer(sequencer), m_link(link), m_recorder(recorder)
{
    Guards().push_back(this);
}

RunGuard::~RunGuard()
{
    std::erase(Guards(), this);
}

void RunGuard::Stop(const QString& strCause)
{
    if (m_bStopped)
        return;
    m_bStopped = true;
    const bool bUnderWay = m_recorder.TestUnderWay();
    m_sequencer.Halt();
    if (bUnderWay)
        WaitForLink(m_link, kStopWaitMs);
    m_recorder.End(strCause);
}

void RunGuard::StopAll(const QString& strCause)
{
    // A copy: a run's window may go away when it is told.
    const std::vector<RunGuard*> guards = Guards();
    for (RunGuard* pGuard : guards) {
        pGuard->Stop(strCause);
        if (pGuard->m_onStopped)
            pGuard->m_onStopped();
    }
}
