// Watching the EUT during a run on a scripted instrument: the automatic
// monitors (a connection, a program, a console) open and close observations
// on the step that runs, a monitor may pause the run, a monitor that cannot
// start is refused, and the operator's keys record what is seen.
#include "data/CKestrixDoc.h"
#include "link/LinkThread.h"
#include "records/CTestProperty.h"
#include "records/RunRecord.h"
#include "run/CRunSequencer.h"
#include "lab/TestPlan.h"
#include "run/EutMonitor.h"
#include "run/EutWatch.h"
#include "support/FakeInstrument.h"
#include "support/ScriptedOperator.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class EutWatchTest : public testing::Test
{
protected:
    EutWatchTest()
    {
        doc.OnNewDocument(1, 0);
        doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 520, 10, {}, {}}; // 3 steps
        doc.MakeExecList();
        doc.m_nCurrentStep = 0;
        sequencer.Open();
    }
    ~EutWatchTest() override { instrument.StopTest(); }

    // A step runs until the instrument is told otherwise; false when it did not start.
    [[nodiscard]] bool StartStep()
    {
        instrument.SetStepPolls(1000000);
        sequencer.OnStart();
        return QTest::qWaitFor([this] { return sequencer.GetState() == RunState::Running; });
    }

    // A setup that does not read fails the test and stands for a monitor that can never start.
    MonitorSetup Setup(const QString& strText, int nIntervalMs = 100)
    {
        QString strError;
        std::optional<MonitorSetup> setup = MonitorSetup::Parse(strText, strError);
        if (!setup) {
            ADD_FAILURE() << strText.toStdString() << ": " << strError.toStdString();
            return {};
        }
        setup->nIntervalMs = nIntervalMs;
        return *setup;
    }

    std::vector<EutObservation> Seen(int nStep) const { return record.Notes().value(nStep).eut; }
    bool WaitForSeen(int nStep, size_t nCount, int nTimeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return record.Notes().value(nStep).eut.size() >= nCount; }, nTimeoutMs);
    }

    FakeInstrument instrument;
    LinkThread link;
    ScriptedOperator user;
    CKestrixDoc doc;
    CTestProperty header;
    RunRecord record{doc, header};
    CRunSequencer sequencer{doc, record, instrument, link, user, CRunSequencer::Timing{5, 5, 500}};
    EutWatch watch{record, sequencer};
};

// A connection refused for a second in the middle of a step is one
// observation of about a second on that step.
TEST_F(EutWatchTest, ALostConnectionIsOneObservationAsLongAsItLasted)
{
    QTcpServer eut;
    ASSERT_TRUE(eut.listen(QHostAddress::LocalHost));
    const quint16 nPort = eut.serverPort();
    ASSERT_TRUE(StartStep());
    watch.StartMonitors({Setup(QStringLiteral("tcp:127.0.0.1:%1").arg(nPort))});
    QTest::qWait(300);
    eut.close();
    ASSERT_TRUE(WaitForSeen(0, 1));
    QTest::qWait(1000);
    ASSERT_TRUE(eut.listen(QHostAddress::LocalHost, nPort));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Seen(0).front().durationSeconds.has_value(); }));
    EXPECT_EQ(Seen(0).size(), 1u);
    EXPECT_NEAR(*Seen(0).front().durationSeconds, 1.0, 0.4);
    EXPECT_EQ(Seen(0).front().strSource, QStringLiteral("tcp:127.0.0.1:%1").arg(nPort));
    EXPECT_GT(Seen(0).front().dAtSeconds, 0.2);
}

// A failing program's first line is the effect; one that hangs is cut at
// its time-out; a matching console line is recorded as it comes.
TEST_F(EutWatchTest, ProgramsAndConsolesOpenObservations)
{
    const int nMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(nMaster, 0);
    ASSERT_EQ(::grantpt(nMaster), 0);
    ASSERT_EQ(::unlockpt(nMaster), 0);
    const QString strConsole = QString::fromLocal8Bit(::ptsname(nMaster));
    ASSERT_TRUE(StartStep());
    watch.StartMonitors({Setup("cmd:sh -c \"echo EUT lost its link; exit 3\""), Setup("cmd:sleep 10", 300),
                         Setup(QStringLiteral("serial:%1:115200:ERROR").arg(strConsole))});
    QTest::qWait(200);
    const QByteArray lines = "boot ok\nERROR watchdog reset\n";
    ASSERT_EQ(::write(nMaster, lines.constData(), size_t(lines.size())), lines.size());
    ASSERT_TRUE(WaitForSeen(0, 3));
    QStringList texts;
    for (const EutObservation& observation : Seen(0))
        texts << observation.strText;
    texts.sort();
    EXPECT_EQ(texts, QStringList({"ERROR watchdog reset", "EUT lost its link", "sleep: no answer within 0.3 s"}));
    ::close(nMaster);
}

TEST_F(EutWatchTest, AMonitorMayPauseTheRunWhenTheEutFails)
{
    ASSERT_TRUE(StartStep());
    instrument.ClearCommands();
    MonitorSetup failing = Setup("cmd:false");
    failing.bPauseOnFail = true;
    QStringList why;
    QObject::connect(&watch, &EutWatch::PausedForEut, [&why](const QString& strWhy) { why << strWhy; });
    watch.StartMonitors({failing});
    ASSERT_TRUE(QTest::qWaitFor([this] { return sequencer.GetState() == RunState::Paused; }));
    EXPECT_TRUE(instrument.Commands().contains("CA"));
    ASSERT_EQ(why.size(), 1);
    EXPECT_TRUE(why[0].startsWith("The run was paused: cmd:false saw the EUT fail")) << why[0].toStdString();
}

TEST_F(EutWatchTest, AMonitorThatCannotStartIsRefusedWithItsReason)
{
    EXPECT_EQ(EutWatch::Problem({Setup("tcp:localhost:1"), Setup("cmd:/no/such/program")}),
              "The monitor cmd:/no/such/program cannot start: /no/such/program: no such program");
    EXPECT_TRUE(EutWatch::Problem({Setup("serial:/no/such/device:9600:x")}).contains("/no/such/device"));
    EXPECT_TRUE(EutWatch::Problem({Setup("serial:/dev/null:9600:(")}).contains("cannot start"));
    QString strError;
    for (const char* szBad : {"tcp:host", "tcp::80", "tcp:host:70000", "cmd:", "serial:/dev/x:fast:y", "udp:x:1"})
        EXPECT_FALSE(MonitorSetup::Parse(szBad, strError)) << szBad;
}

TEST_F(EutWatchTest, AtMostARunsShareOfMonitorsIsTaken)
{
    const std::vector<MonitorSetup> many(PlanPort::kMaxMonitors + 1, Setup("cmd:true"));
    EXPECT_EQ(EutWatch::Problem(many), "At most 32 monitors may watch a run; 33 were given.");
    EXPECT_EQ(EutWatch::Problem({many.begin(), many.end() - 1}), "");
}

// A monitor that goes while its program runs kills it, never waiting for
// the check to end: the program never gets to its second line.
TEST_F(EutWatchTest, AMonitorThatGoesAbortsItsCheckUnderWay)
{
    QTemporaryDir dir;
    const QString strProbe = dir.filePath("probe");
    QFile probe(strProbe);
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.write(QStringLiteral("#!/bin/sh\ntouch %1/started\nsleep 1\ntouch %1/finished\n").arg(dir.path()).toUtf8());
    probe.close();
    probe.setPermissions(probe.permissions() | QFileDevice::ExeOwner);
    auto pMonitor = std::make_unique<EutMonitor>(Setup("cmd:" + strProbe, 60000));
    pMonitor->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(dir.filePath("started")); }));
    pMonitor.reset();
    QTest::qWait(1500);
    EXPECT_FALSE(QFile::exists(dir.filePath("finished")));
}

// F2 opens, the text follows, F3 closes, a reset marks it.
TEST_F(EutWatchTest, TheOperatorsKeysRecordWhatIsSeen)
{
    EXPECT_FALSE(watch.Observe()); // nothing has run yet
    ASSERT_TRUE(StartStep());
    ASSERT_TRUE(watch.Observe());
    watch.Describe("display flickered");
    QTest::qWait(50);
    watch.Recovered();
    watch.NeededReset();
    ASSERT_EQ(Seen(0).size(), 1u);
    const EutObservation seen = Seen(0).front();
    EXPECT_EQ(seen.strSource, EutObservation::kByOperator);
    EXPECT_EQ(seen.strText, "display flickered");
    EXPECT_GE(seen.durationSeconds.value_or(0), 0.05);
    EXPECT_TRUE(seen.bReset);
}

} // namespace
