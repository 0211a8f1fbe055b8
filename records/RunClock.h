#pragma once

#include <QDateTime>
#include <QtGlobal>

class RunTimer;

// Where a run reads the time and waits: the system's clocks in the program, a
// virtual clock in tests that explore a run's interleavings. Durations come
// from the steady clock, so a step of the wall clock (a time server's
// correction) never bends them; the UTC time only says when.
class RunClock
{
public:
    virtual ~RunClock() = default;

    // Milliseconds of a clock that never steps back.
    virtual qint64 SteadyMs() const = 0;
    virtual QDateTime UtcNow() const = 0;

    // Fires timer once, no sooner than nMs from now; a timer armed again
    // forgets its earlier time.
    virtual void Arm(RunTimer& timer, int nMs) = 0;
    virtual void Disarm(RunTimer& timer) = 0;

    // The system's clocks, with precise timers that never fire early.
    static RunClock& System();
};
