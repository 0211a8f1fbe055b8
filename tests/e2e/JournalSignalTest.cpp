// A run killed with SIGTERM or SIGINT stops the instrument before it goes
// and its journal says so, however many signals come; signals inherited as
// ignored stay ignored; one killed outright leaves an unfinished journal
// whose steps done are all there, and the next run goes on from it.
#include "records/KeptRun.h"
#include "records/JournalFolder.h"
#include "report/XlsxWorkbook.h"
#include "support/JournalDriver.h"
#include "support/ProcessExit.h"
#include "support/SimProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class JournalSignalTest : public testing::Test
{
protected:
    JournalSignalTest() { JournalDriver::SaveSetting(SettingFile()); }

    QString SettingFile() const { return dir.filePath("eight.ksx"); }
    QString DataHome() const { return dir.filePath("data"); }
    QString Folder() const { return JournalDriver::JournalFolder(DataHome()); }

    // The commands the simulator received.
    QStringList Commands() const
    {
        QFile log(dir.filePath("commands.log"));
        log.open(QIODevice::ReadOnly);
        return QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    KeptRun OnlyRun() const
    {
        const std::vector<KeptRun> runs = JournalFolder(Folder()).Runs();
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? KeptRun() : runs.front();
    }

    // A run killed outright once three steps have ended; the steps it did.
    int KilledRun()
    {
        JournalDriver driver(SettingFile(), DataHome(), sim.devicePath());
        EXPECT_TRUE(driver.WaitForStepEnded(3));
        driver.process().kill();
        EXPECT_TRUE(driver.process().waitForFinished(10000));
        return OnlyRun().StepsDone();
    }

    // kestrix-cli run of the setting with args, standard input given; its exit status.
    struct Finished {
        int nExit = -1;
        QString strOut;
        QString strErr;
    };
    Finished Run(const QStringList& args, const QByteArray& input = {})
    {
        QProcess run;
        run.setProcessEnvironment(JournalDriver::Environment(DataHome(), sim.devicePath()));
        run.start(QStringLiteral(KESTRIX_CLI), QStringList("run") + args << SettingFile());
        run.write(input);
        run.closeWriteChannel();
        const int nExit = ExitStatus(run, 60000);
        return {nExit, QString::fromUtf8(run.readAllStandardOutput()), QString::fromUtf8(run.readAllStandardError())};
    }

    QTemporaryDir dir;
    SimProcess sim{{"--model", "1", "--time-scale", "20", "--log", dir.filePath("commands.log")}};
};

TEST_F(JournalSignalTest, ATerminationSignalStopsTheTestAndTheJournalSaysStopped)
{
    for (const int nSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(nSignal);
        const qsizetype nBefore = Commands().size();
        QDir(Folder()).removeRecursively();
        JournalDriver driver(SettingFile(), DataHome(), sim.devicePath());
        ASSERT_TRUE(driver.WaitForStepEnded(3));
        ::kill(pid_t(driver.process().processId()), nSignal);
        ASSERT_TRUE(driver.process().waitForFinished(10000));
        EXPECT_EQ(driver.process().exitCode(), 11);

        const QStringList commands = Commands().mid(nBefore);
        ASSERT_TRUE(commands.contains("CA"));
        EXPECT_TRUE(commands.lastIndexOf("CB") > commands.lastIndexOf("CA")) << commands.join(' ').toStdString();
        const KeptRun run = OnlyRun();
        EXPECT_EQ(run.Outcome(), nSignal == SIGTERM ? "stopped (SIGTERM)" : "stopped (SIGINT)");
        EXPECT_GE(run.StepsDone(), 3);
    }
}

TEST_F(JournalSignalTest, AKilledRunLeavesAnUnfinishedJournalWithItsStepsDone)
{
    JournalDriver driver(SettingFile(), DataHome(), sim.devicePath());
    ASSERT_TRUE(driver.WaitForStepEnded(3));
    driver.process().kill();
    ASSERT_TRUE(driver.process().waitForFinished(10000));

    const KeptRun run = OnlyRun();
    EXPECT_TRUE(run.IsUnfinished());
    EXPECT_EQ(run.Outcome(), "unfinished");
    ASSERT_GE(run.StepsDone(), 3);
    for (int i = 0; i < run.StepsDone(); ++i)
        EXPECT_EQ(run.m_steps.At(i).nResult, 2) << "step " << i + 1;
    EXPECT_EQ(run.m_nResumeStep, run.StepsDone() % 8);
    EXPECT_EQ(run.m_header.m_strOperator, "driver");
    EXPECT_NE(run.m_header.m_timeTest, 0);
}

// Signals rained on a run from its stop to the process's end never cut the
// end short: the status is the stopped run's, not a signal's own.
TEST_F(JournalSignalTest, SignalsDuringTheEndNeverCutItShort)
{
    for (int nTry = 0; nTry < 3; ++nTry) {
        SCOPED_TRACE(nTry);
        QDir(Folder()).removeRecursively();
        JournalDriver driver(SettingFile(), DataHome(), sim.devicePath());
        ASSERT_TRUE(driver.WaitForStepEnded(2));
        const pid_t nPid = pid_t(driver.process().processId());
        while (!driver.process().waitForFinished(1))
            ::kill(nPid, SIGINT);
        EXPECT_EQ(driver.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(driver.process().exitCode(), 11);
        EXPECT_EQ(OnlyRun().Outcome(), "stopped (SIGINT)");
    }
}

// nohup and a job in the background leave SIGHUP and SIGINT ignored: the run goes on.
TEST_F(JournalSignalTest, SignalsInheritedAsIgnoredStayIgnored)
{
    for (const int nSignal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(nSignal);
        QDir(Folder()).removeRecursively();
        JournalDriver driver(SettingFile(), DataHome(), sim.devicePath(), [nSignal] { std::signal(nSignal, SIG_IGN); });
        ASSERT_TRUE(driver.WaitForStepEnded(2));
        ::kill(pid_t(driver.process().processId()), nSignal);
        EXPECT_EQ(ExitStatus(driver.process()), 0);
        EXPECT_EQ(OnlyRun().Outcome(), "completed");
    }
}

// The run offered as the program offers it, restored on --resume: one
// report covers the whole test, the killed run is ended as restored, and
// only the steps left are started.
TEST_F(JournalSignalTest, TheNextRunGoesOnFromAKilledOne)
{
    const int nDone = KilledRun();
    ASSERT_GE(nDone, 3);
    const qsizetype nBefore = Commands().size();
    const QString strReport = dir.filePath("report.xlsx");
    const Finished run = Run({"--yes", "--resume", "--report", strReport});
    EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
    EXPECT_TRUE(run.strOut.contains(QString(", %1 of 8 steps done, going on from step %2\n").arg(nDone).arg(nDone + 1)))
        << run.strOut.toStdString();
    EXPECT_EQ(Commands().mid(nBefore).count("CA"), 8 - nDone);

    const QMap<QString, QString> content = XlsxWorkbook(strReport).SheetTexts("Content");
    for (int nRow = 11; nRow <= 18; ++nRow)
        EXPECT_EQ(content[QString("G%1").arg(nRow)], "PASS") << nRow;
    EXPECT_EQ(content["N3"], "PASS");
    const std::vector<KeptRun> runs = JournalFolder(Folder()).Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Outcome(), "interrupted (restored in " + runs[1].Name() + ")");
    EXPECT_EQ(runs[1].Outcome(), "completed");
    EXPECT_EQ(runs[1].StepsDone(), 8);
}

// Asked on the terminal unless told beforehand; a run not restored is set
// aside, and a run from a later step says that the earlier ones stay unjudged.
TEST_F(JournalSignalTest, TheRestoreIsAskedOrToldAndNoSetsItAside)
{
    const struct {
        const char* name;
        QStringList args;
        QByteArray input;
        bool bRestored;
    } cases[] = {
        {"yes on the terminal", {"--yes"}, "y\n", true},
        {"no on the terminal", {"--yes", "--from", "2"}, "n\n", false},
        {"--no-resume", {"--yes", "--no-resume"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Folder()).removeRecursively();
        ASSERT_GE(KilledRun(), 3);
        const Finished run = Run(c.args + QStringList("--no-report"), c.input);
        EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
        const bool bAsked = !c.input.isEmpty();
        EXPECT_EQ(run.strErr.startsWith("An unfinished test run of eight.ksx was found: started "), bAsked)
            << run.strErr.toStdString();
        EXPECT_EQ(run.strOut.contains("\nRestored: "), c.bRestored);
        EXPECT_EQ(run.strErr.contains("--from 2: the steps before step 2 are not run, and no earlier run of them "
                                      "is restored; they stay unjudged.\n"),
                  c.args.contains("--from"));
        const std::vector<KeptRun> runs = JournalFolder(Folder()).Runs();
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].Outcome(), c.bRestored ? "interrupted (restored in " + runs[1].Name() + ")"
                                                 : QString("interrupted (not restored)"));
    }
}

// Killed outright: the chain holds up to the last whole record and the run
// is unsealed; the run set aside later seals it.
TEST_F(JournalSignalTest, AKilledRunVerifiesUpToItsLastWholeRecord)
{
    ASSERT_GE(KilledRun(), 3);
    const QString strRun = OnlyRun().Name();
    const auto verify = [this, &strRun] {
        QProcess process;
        process.setProcessEnvironment(JournalDriver::Environment(DataHome(), sim.devicePath()));
        process.start(QStringLiteral(KESTRIX_CLI), {"journal", "verify", strRun});
        const int nExit = ExitStatus(process, 30000);
        return std::make_pair(nExit, QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput()));
    };
    const auto [nKilled, strKilled] = verify();
    EXPECT_EQ(nKilled, 14);
    EXPECT_TRUE(strKilled.contains("is unsealed: it has no end. Its records hold together up to record "))
        << strKilled.toStdString();
    EXPECT_TRUE(OnlyRun().m_chain.Holds()) << OnlyRun().m_chain.Why().toStdString();

    Run({"--no-resume", "--no-report", "--yes"});
    const auto [nSetAside, strSetAside] = verify();
    EXPECT_EQ(nSetAside, 0) << strSetAside.toStdString();
}

} // namespace
