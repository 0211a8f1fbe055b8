// The program itself, started offscreen as its own process against the
// simulator and driven as a lab engineer would (the target defines
// KESTRIX_DRIVEN), then ended from outside: a termination signal during the
// start-up search, during a run and while the report is written, and the
// display lost during a run. Whatever it is doing, it ends cleanly, the
// instrument is stopped and the journal says how.
#include "support/LargestSetting.h"
#include "data/CKestrixDoc.h"
#include "records/JournalFolder.h"
#include "records/JournalLine.h"
#include "records/KeptRun.h"
#include "support/SimProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class ProgramSignalTest : public testing::Test
{
protected:
    // The program, driven in mode, with the simulators at ports and the setting at strFile.
    void Start(const QString& strMode, const QStringList& ports, const QString& strFile)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTRIX_PORTS", ports.join(':'));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", dir.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_DATA_HOME", dir.filePath("data"));
        environment.insert("KESTRIX_LOCK_BASE", dir.path());
        program.setProcessEnvironment(environment);
        QStringList arguments{strMode};
        if (!strFile.isEmpty())
            arguments << strFile;
        program.start(QStringLiteral(KESTRIX_DRIVEN), arguments);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // Waits for a line of the program's output; every line read is kept.
    bool WaitForLine(const QString& strLine, int nTimeoutMs = 30000)
    {
        QDeadlineTimer deadline(nTimeoutMs);
        for (;;) {
            while (program.canReadLine()) {
                output << QString::fromLocal8Bit(program.readLine()).trimmed();
                if (output.last() == strLine)
                    return true;
            }
            if (deadline.hasExpired() || !program.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
    }

    // Sends nSignal and waits for the program to end; its exit status, -1 when it did not end.
    int EndWith(int nSignal, int nTimeoutMs = 10000)
    {
        ::kill(pid_t(program.processId()), nSignal);
        return Ended(nTimeoutMs);
    }

    int Ended(int nTimeoutMs = 10000)
    {
        if (!program.waitForFinished(nTimeoutMs) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        output += QString::fromLocal8Bit(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return program.exitCode();
    }

    QStringList Messages() const { return output.filter(QRegularExpression("^message: ")); }

    QString SimLog() const { return dir.filePath("commands.log"); }
    QStringList Commands() const
    {
        QFile log(SimLog());
        log.open(QIODevice::ReadOnly);
        return QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    bool WaitForCommand(const QString& strCommand)
    {
        return QTest::qWaitFor([&] { return Commands().contains(strCommand); }, 20000);
    }

    // The one run kept.
    KeptRun OnlyRun() const
    {
        const std::vector<KeptRun> runs = JournalFolder(dir.filePath("data/Orvantec/KESTRIX/journal")).Runs();
        EXPECT_EQ(runs.size(), 1u);
        return runs.empty() ? KeptRun() : runs.front();
    }

    // A setting whose steps each take a minute of the instrument's time.
    QString MinuteSteps()
    {
        const QString strPath = dir.filePath("minutes.ksx");
        CKestrixDoc doc;
        doc.OnNewDocument(1, 0);
        doc.m_Setting.m_lTestTime = 60;
        EXPECT_TRUE(doc.SaveFile(strPath).Ok());
        return strPath;
    }

    void ExpectStoppedAfterItsStart() const
    {
        const QStringList commands = Commands();
        ASSERT_TRUE(commands.contains("CA"));
        EXPECT_GT(commands.lastIndexOf("CB"), commands.lastIndexOf("CA")) << commands.join(' ').toStdString();
    }

    ~ProgramSignalTest() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
    }

    QTemporaryDir dir;
    QProcess program;
    QStringList output;
};

// Making the application object can take a while (a slow display): a
// signal meanwhile ends the program at once with the signal's status, as
// the program's own handling would, never by the signal itself.
TEST_F(ProgramSignalTest, ASignalWhileTheProgramIsStillStartingEndsIt)
{
    Start("slow-start", {}, {});
    ASSERT_TRUE(WaitForLine("did: starting"));
    EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
}

// Searching ports that never answer takes seconds; a signal meanwhile ends
// the program without opening anything.
TEST_F(ProgramSignalTest, ASignalDuringTheStartUpSearchEndsTheProgram)
{
    std::vector<std::unique_ptr<SimProcess>> silent;
    QStringList ports;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<SimProcess>(QStringList{"--fault", "silence"}));
        ports << silent.back()->devicePath();
    }
    Start("wait", ports, {});
    QTest::qWait(300);
    EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
    EXPECT_EQ(Messages(), QStringList());
}

TEST_F(ProgramSignalTest, ASignalDuringARunStopsTheInstrumentAndEndsTheJournal)
{
    SimProcess sim({"--model", "1", "--log", SimLog()});
    Start("run", {sim.devicePath()}, MinuteSteps());
    ASSERT_TRUE(WaitForLine("did: start"));
    ASSERT_TRUE(WaitForCommand("CA"));
    QTest::qWait(300);
    EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
    ExpectStoppedAfterItsStart();
    EXPECT_EQ(OnlyRun().Outcome(), "stopped (SIGTERM)");
    EXPECT_EQ(Messages(), QStringList({"message: Test starting."}));
}

// The report of the largest setting takes seconds to write: the signal
// cancels it, nothing is left of it, and nobody is told it failed.
TEST_F(ProgramSignalTest, ASignalWhileTheReportIsWrittenCancelsIt)
{
    SimProcess sim({"--model", "1"});
    const QString strFile = dir.filePath("largest.ksx");
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    doc.m_Setting = LargestSetting();
    ASSERT_TRUE(doc.SaveFile(strFile).Ok());
    Start("report", {sim.devicePath()}, strFile);
    ASSERT_TRUE(WaitForLine("did: report", 60000));
    QTest::qWait(500);
    EXPECT_EQ(EndWith(SIGTERM), 128 + SIGTERM);
    EXPECT_EQ(Messages(), QStringList());
    const QDir reports(dir.filePath("home/Documents/KESTRIX Reports"));
    EXPECT_EQ(reports.entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// The window system ends the process with exit() when the display goes: the
// instrument is stopped and the journal's last record is whole, time included.
TEST_F(ProgramSignalTest, TheDisplayLostDuringARunStopsTheInstrumentAndEndsTheJournal)
{
    SimProcess sim({"--model", "1", "--log", SimLog()});
    Start("exit-in-run", {sim.devicePath()}, MinuteSteps());
    ASSERT_TRUE(WaitForLine("did: exit"));
    EXPECT_EQ(Ended(), 1);
    ExpectStoppedAfterItsStart();
    const KeptRun run = OnlyRun();
    EXPECT_EQ(run.Outcome(), "stopped (display lost)");
    EXPECT_EQ(run.m_nSkipped, 0);
    QFile journal(run.m_strPath);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = journal.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    const std::optional<QJsonObject> last = JournalLine::Decode(lines[lines.size() - 2]);
    ASSERT_TRUE(last);
    EXPECT_TRUE(QDateTime::fromString(last->value("time").toString(), Qt::ISODateWithMs).isValid());
}

// The program started as in a terminal over a network, with no display.
void StartWithoutDisplay(QProcess& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* szVariable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(szVariable);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KESTRIX_DRIVEN), QStringList{"wait"} + arguments);
}

// Asking for the help or the version needs no display.
TEST(ProgramWithoutDisplay, HelpAndVersionPrintAndLeave)
{
    for (const char* szOption : {"--version", "--help"}) {
        QProcess program;
        StartWithoutDisplay(program, {szOption});
        ASSERT_TRUE(program.waitForFinished(10000)) << szOption;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << szOption;
        EXPECT_EQ(program.exitCode(), 0) << szOption;
        EXPECT_TRUE(program.readAllStandardOutput().contains("KESTRIX")) << szOption;
    }
}

// Opening a file needs one: the program says so and leaves, where the
// window system would abort it.
TEST(ProgramWithoutDisplay, OpeningAFileSaysADisplayIsNeeded)
{
    QProcess program;
    StartWithoutDisplay(program, {"setting.ksx"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    const QByteArray error = program.readAllStandardError();
    EXPECT_TRUE(error.contains("no display")) << error.toStdString();
    EXPECT_TRUE(error.contains("kestrix-cli")) << error.toStdString();
}

} // namespace
