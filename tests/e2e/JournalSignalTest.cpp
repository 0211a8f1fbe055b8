// A run killed with SIGTERM or SIGINT stops the instrument before it goes
// and its journal says so; one killed outright leaves an unfinished journal
// whose steps done are all there.
#include "records/KeptRun.h"
#include "records/JournalFolder.h"
#include "support/JournalDriver.h"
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

} // namespace
