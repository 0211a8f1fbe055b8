#pragma once

#include "link/LinkThread.h"
#include "run/sim/VirtualClock.h"

#include <QCoreApplication>
#include <functional>

// Plays a program on a virtual clock and a stepped link until done() holds:
// results first, then the link's next job, else the clock's next timer. False
// when nLimitMs of virtual time pass first, with every job run, so a test
// that expects nothing to happen cannot pass by looking too early.
inline bool RunUntil(VirtualClock& clock, LinkThread& link, const std::function<bool()>& done, qint64 nLimitMs = 60000)
{
    const qint64 nEndMs = clock.SteadyMs() + nLimitMs;
    for (;;) {
        QCoreApplication::sendPostedEvents();
        if (done())
            return true;
        if (link.RunNextJob())
            continue;
        const std::optional<qint64> nextMs = clock.NextDueMs();
        if (!nextMs || *nextMs > nEndMs) {
            clock.AdvanceTo(nEndMs);
            return false;
        }
        clock.FireNext();
    }
}
