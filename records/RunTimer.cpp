/*
 * A one-shot timer that takes its due time from the run clock's steady time and emits timeout at
 * most once per start.
 */
#include "records/RunTimer.h"

#include "records/RunClock.h"

RunTimer::RunTimer(RunClock& clock, QObject* pParent)
    : QObject(pParent)
    , m_clock(clock)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // Due at 1000 and woken at 998, it waits another 2 ms.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Even a precise timer may wake a little early: wait for the rest.
        if (const qint64 nLeft = m_nDueMs - m_clock.SteadyMs(); nLeft > 0)
            m_timer.start(int(nLeft));
        else
            Fire();
    });
}

RunTimer::~RunTimer()
{
    stop();
}

void RunTimer::start(int nMs)
{
    m_nDueMs = m_clock.SteadyMs() + std::max(nMs, 0);
    m_bActive = true;
    m_clock.Arm(*this, std::max(nMs, 0));
}

void RunTimer::stop()
{
    if (!m_bActive)
        return;
    m_bActive = false;
    m_clock.Disarm(*this);
}

void RunTimer::Fire()
{
    if (!m_bActive)
        return;
    // Cleared before the signal, so a slot that calls start again leaves the timer active.
    m_bActive = false;
    emit timeout();
}
