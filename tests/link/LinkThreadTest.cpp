// The link thread: jobs in order off the window's thread, results back on it.
#include "link/LinkThread.h"
#include "support/FakeInstrument.h"
#include "support/QtPrinters.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(LinkThread, JobsRunInOrderElsewhereAndResultsComeBackHere)
{
    LinkThread link;
    QObject context;
    QStringList ran;
    QStringList done;
    QThread* const pHere = QThread::currentThread();
    for (const QString name : {"first", "second", "third"}) {
        // The name is captured by value, because the loop variable is gone by the time the job and
        // its result run.
        link.Post(
            &context,
            [&ran, name, pHere] {
                ran << name; // only the link thread touches ran until the last result is back
                return QThread::currentThread() != pHere;
            },
            [&done, name, pHere](bool bElsewhere) {
                EXPECT_TRUE(bElsewhere);
                EXPECT_EQ(QThread::currentThread(), pHere);
                done << name;
            });
    }
    // Waiting runs this thread's event loop, which delivers the results; a plain sleep would never
    // see them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 3; }));
    EXPECT_EQ(ran, QStringList({"first", "second", "third"}));
    EXPECT_EQ(done, ran);
}

TEST(LinkThread, AResultForAContextThatIsGoneIsDropped)
{
    LinkThread link;
    bool bDelivered = false;
    {
        QObject context;
        link.Post(
            &context,
            [] {
                // Keeps the job busy while the block ends and destroys the context, so its result
                // comes too late.
                QThread::msleep(50);
                return 1;
            },
            [&bDelivered](int) { bDelivered = true; });
    }
    EXPECT_EQ(link.Run([] { return 2; }), 2); // waits until the first job is done too
    // Gives a result queued by mistake the chance to arrive; without this the check below would
    // prove nothing.
    QTest::qWait(10);
    EXPECT_FALSE(bDelivered);
}

TEST(LinkThread, EndingRunsEveryJobPostedSoFar)
{
    // Declared outside the block because the jobs still use it while the link's destructor runs
    // them.
    FakeInstrument instrument;
    {
        LinkThread link;
        link.Post([&instrument] { instrument.LineOff(); });
        link.Post([&instrument] { instrument.StopTest(); });
    }
    EXPECT_EQ(instrument.Commands(), QStringList({"CD", "CB"}));
}

// A small poll loop as the windows write them: ask, decide on this thread, ask again.
TEST(LinkThread, AScriptedStatusSequenceDrivesAPollLoop)
{
    FakeInstrument instrument;
    instrument.ScriptStatus({std::nullopt, 0x00, Instrument::STATUS_LINE_ON});
    LinkThread link;
    QObject context;
    QStringList seen;
    // The function captures itself by reference so that its result handler can post the next
    // query.
    std::function<void()> poll = [&] {
        link.Post(
            &context,
            [&instrument] {
                uint8_t byStatus = 0;
                // A failed query becomes nullopt, which keeps it apart from a true status of 0x00,
                // the line being off.
                return instrument.QueryStatus(&byStatus) ? std::optional<uint8_t>(byStatus) : std::nullopt;
            },
            [&](std::optional<uint8_t> status) {
                seen << (!status ? "no answer" : (*status & Instrument::STATUS_LINE_ON) ? "line on" : "line off");
                // The next query is posted only after this answer was handled, so no two are ever
                // under way. The third answer has the line on and ends the loop, hence exactly
                // three QB.
                if (!status || !(*status & Instrument::STATUS_LINE_ON))
                    poll();
            });
    };
    poll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen, QStringList({"no answer", "line off", "line on"}));
    EXPECT_EQ(instrument.Commands(), QStringList({"QB", "QB", "QB"}));
}

} // namespace
