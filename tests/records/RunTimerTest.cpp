// The run's timers on the system clock never fire before their time: a
// poll granted 200 ms gets them all.
#include "records/RunClock.h"
#include "records/RunTimer.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(RunTimer, OnTheSystemClockNeverFiresEarly)
{
    // This is the real system clock, so the test measures time that passes.
    RunClock& clock = RunClock::System();
    std::vector<std::unique_ptr<RunTimer>> timers;
    std::vector<qint64> early;
    int nFired = 0;
    for (int i = 0; i < 40; ++i) {
        auto pTimer = std::make_unique<RunTimer>(clock);
        RunTimer* pOne = pTimer.get();
        // The due time is taken in the capture, before start() runs, so it cannot lie later than
        // the timer's own. A timeout seen before it is therefore truly early. With i = 5 it is the
        // clock's reading plus 25 ms.
        QObject::connect(pOne, &RunTimer::timeout, [&, pOne, nDue = clock.SteadyMs() + 20 + i] {
            ++nFired;
            if (clock.SteadyMs() < nDue)
                early.push_back(nDue - clock.SteadyMs());
            EXPECT_FALSE(pOne->isActive());
        });
        pOne->start(20 + i);
        timers.push_back(std::move(pTimer));
    }
    // Waiting runs the event loop that delivers the timeouts; 5000 ms bounds a failing run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nFired == 40; }, 5000));
    EXPECT_TRUE(early.empty()) << early.size() << " fired early";
}

TEST(RunTimer, StoppedOrDestroyedItDoesNotFire)
{
    int nFired = 0;
    RunTimer stopped(RunClock::System());
    QObject::connect(&stopped, &RunTimer::timeout, [&] { ++nFired; });
    stopped.start(1);
    // No events are processed between start() and stop().
    stopped.stop();
    {
        RunTimer gone(RunClock::System());
        QObject::connect(&gone, &RunTimer::timeout, [&] { ++nFired; });
        gone.start(1);
    }
    QTest::qWait(20);
    EXPECT_EQ(nFired, 0);
    EXPECT_FALSE(stopped.isActive());
}

} // namespace
