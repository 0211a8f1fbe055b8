#include "run/RunGuard.h"

#include "run/CRunSequencer.h"
#include "records/RunRecord.h"
#include "link/LinkThread.h"

#include <QSemaphore>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The guarded runs; touched on the window's thread only. Made before main(),
// so it outlives whatever runs at exit.
std::vector<RunGuard*> g_guards;

// Waits until every job posted to the link so far has run, or nWaitMs.
void WaitForLink(LinkThread& link, int nWaitMs)
{
    auto pDone = std::make_shared<QSemaphore>();
    link.Post([pDone] { pDone->release(); });
    pDone->tryAcquire(1, nWaitMs);
}

} // namespace

RunGuard::RunGuard(CRunSequencer& sequencer, LinkThread& link, RunRecord& record)
    : m_sequencer(sequencer), m_link(link), m_record(record)
{
    g_guards.push_back(this);
}

RunGuard::~RunGuard()
{
    std::erase(g_guards, this);
}

bool RunGuard::Halt()
{
    if (m_bStopped)
        return false;
    m_bStopped = true;
    const bool bUnderWay = m_record.TestUnderWay();
    m_sequencer.Halt();
    if (bUnderWay)
        WaitForLink(m_link, kStopWaitMs);
    return true;
}

void RunGuard::Stop(const QString& strCause)
{
    if (Halt())
        m_record.End(strCause);
}

void RunGuard::StopAll(const QString& strCause)
{
    for (RunGuard* pGuard : g_guards)
        pGuard->Stop(strCause);
    // A copy: a run's window may go away when it is told.
    const std::vector<RunGuard*> guards = g_guards;
    for (RunGuard* pGuard : guards) {
        if (pGuard->m_onStopped)
            pGuard->m_onStopped();
    }
}

void RunGuard::StopAllAtExit(const char* szCause)
{
    for (RunGuard* pGuard : g_guards) {
        if (pGuard->Halt())
            pGuard->m_record.EndAtExit(szCause);
    }
}
