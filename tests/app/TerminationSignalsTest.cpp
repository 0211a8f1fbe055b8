// SIGINT and SIGTERM arrive as events instead of ending the process.
#include "app/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(TerminationSignals, ArriveOnTheEventLoop)
{
    TerminationSignals termination;
    QSignalSpy received(&termination, &TerminationSignals::Received);
    for (int nSignal : {SIGTERM, SIGINT, SIGHUP})
        std::raise(nSignal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }));
    EXPECT_EQ(received[0][0].toInt(), SIGTERM);
    EXPECT_EQ(received[1][0].toInt(), SIGINT);
    EXPECT_EQ(received[2][0].toInt(), SIGHUP);
    EXPECT_EQ(TerminationSignals::Name(SIGHUP), "SIGHUP");
}

// The handler's write may fail (its socket full); the code it interrupted
// still finds errno as it left it.
TEST(TerminationSignals, TheHandlerLeavesErrnoAsItWas)
{
    TerminationSignals termination;
    for (int i = 0; i < 1 << 16; ++i) // far more than the socket holds
        std::raise(SIGTERM);
    errno = EDOM;
    std::raise(SIGTERM);
    EXPECT_EQ(errno, EDOM);
}

} // namespace
