#pragma once

#include "records/RunClock.h"

#include <QDateTime>
#include <map>
#include <optional>

// A clock that moves only when told: timers fire in the order of their time
// (ties in the order they were armed), and a step of the wall clock changes
// UTC without touching the steady time.
class VirtualClock : public RunClock
{
public:
    qint64 SteadyMs() const override { return m_nNowMs; }
    QDateTime UtcNow() const override { return m_start.addMSecs(m_nNowMs + m_nWallStepMs); }
    void Arm(RunTimer& timer, int nMs) override;
    void Disarm(RunTimer& timer) override;

    std::optional<qint64> NextDueMs() const;
    // Moves to the earliest timer's time, if later, and fires it.
    bool FireNext();
    void AdvanceBy(qint64 nMs) { m_nNowMs += nMs; }
    void AdvanceTo(qint64 nMs) { m_nNowMs = std::max(m_nNowMs, nMs); }
    void StepWallClock(qint64 nMs) { m_nWallStepMs += nMs; }

private:
    struct Due {
        qint64 nMs;
        quint64 nOrder;
    };

    qint64 m_nNowMs = 0;
    qint64 m_nWallStepMs = 0;
    quint64 m_nArmed = 0;
    QDateTime m_start = QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC);
    std::map<RunTimer*, Due> m_armed;
};
