/*
 * Provides one clock for the whole process, made at the first call of System. SteadyMs counts from
 * that moment, so its readings mean something only as differences between two of them.
 */
#include "records/RunClock.h"

#include "records/RunTimer.h"

#include <QElapsedTimer>

class SystemRunClock : public RunClock
{
public:
    SystemRunClock() { m_steady.start(); }

    qint64 SteadyMs() const override { return m_steady.elapsed(); }
    QDateTime UtcNow() const override { return QDateTime::currentDateTimeUtc(); }
    void Arm(RunTimer& timer, int nMs) override { timer.m_timer.start(nMs); }
    void Disarm(RunTimer& timer) override { timer.m_timer.stop(); }

private:
    QElapsedTimer m_steady; // monotonic where the system has such a clock
};

RunClock& RunClock::System()
{
    static SystemRunClock clock;
    return clock;
}
