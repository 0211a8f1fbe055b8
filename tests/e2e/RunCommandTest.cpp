// kestrix-cli run against kestrix-sim running as its own program: what the
// run prints, what reaches the instrument, the exit status and the report.
#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "report/PdfDocument.h"
#include "report/SweepSetting.h"
#include "report/XlsxWorkbook.h"
#include "records/JournalFolder.h"
#include "records/JournalReader.h"
#include "support/ProcessExit.h"
#include "support/QtPrinters.h"
#include "support/RunCommandLog.h"
#include "support/SimProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Finished {
    int nExit = -1;
    QString strOut;
    QString strErr;
};

class RunCommandTest : public testing::Test
{
protected:
    // The sweep setting for the simulator's model: eight steps, two at each
    // voltage and polarity, synchronised at 0 and 90 degrees; 2 s each.
    RunCommandTest()
    {
        m_doc.m_Setting = SweepSetting();
        m_doc.m_Setting.m_ulMachineType = 17;
        m_doc.m_Setting.m_lTestTime = 2;
        m_doc.MakeExecList();
        Save();
        QDir(Journals().Path()).removeRecursively();
    }

    void Save() { EXPECT_TRUE(m_doc.SaveFile(m_strSetting).Ok()); }

    void StartSim(const QStringList& args)
    {
        m_pSim = std::make_unique<SimProcess>(args + QStringList{"--log", m_dir.filePath("commands.log")});
        ASSERT_FALSE(m_pSim->devicePath().isEmpty());
        m_strPorts = m_pSim->devicePath();
    }

    // What the simulator received once it is gone, polls left out.
    QStringList SimCommands()
    {
        m_pSim.reset();
        return RunCommandLog::Read(m_dir.filePath("commands.log"));
    }

    // With bAnswerLater the input stays open for answers still to come;
    // inChild runs in the child just before the program starts.
    void StartRun(const QStringList& args, const QByteArray& input = {}, bool bAnswerLater = false,
                  const std::function<void()>& inChild = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTRIX_PORTS", m_strPorts);
        m_run.setProcessEnvironment(environment);
        if (inChild)
            m_run.setChildProcessModifier(inChild);
        m_run.start(QStringLiteral(KESTRIX_CLI_PATH), QStringList("run") + args << m_strSetting);
        ASSERT_TRUE(m_run.waitForStarted(5000));
        m_run.write(input);
        if (!bAnswerLater)
            m_run.closeWriteChannel();
    }

    // Standard output up to the line that starts with strLine.
    bool WaitForLine(const QString& strLine)
    {
        while (!m_strOut.contains(u'\n' + strLine) && m_run.waitForReadyRead(20000))
            m_strOut += QString::fromUtf8(m_run.readAllStandardOutput());
        return m_strOut.contains(u'\n' + strLine);
    }

    Finished Wait()
    {
        const int nExit = ExitStatus(m_run, 60000);
        return {nExit, m_strOut + QString::fromUtf8(m_run.readAllStandardOutput()),
                QString::fromUtf8(m_run.readAllStandardError())};
    }

    Finished Run(const QStringList& args, const QByteArray& input = {}, const std::function<void()>& inChild = {})
    {
        StartRun(args, input, false, inChild);
        return Wait();
    }

    // The JSON events of a run's output, by name.
    static QMultiMap<QString, QJsonObject> Events(const QString& strOut)
    {
        QMultiMap<QString, QJsonObject> events;
        for (const QString& strLine : strOut.split('\n', Qt::SkipEmptyParts)) {
            const QJsonObject event = QJsonDocument::fromJson(strLine.toUtf8()).object();
            events.insert(event["event"].toString(), event);
        }
        return events;
    }

    // The run journals of kestrix-cli, in the data folder of this test process.
    static JournalFolder Journals()
    {
        return JournalFolder(qEnvironmentVariable("XDG_DATA_HOME") + "/Orvantec/KESTRIX/journal");
    }

    // Files written by the run may grow to nBytes only, as under "ulimit -f".
    static std::function<void()> FileSizeLimit(rlim_t nBytes)
    {
        return [nBytes] {
            const rlimit limit{nBytes, nBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
    }

    QTemporaryDir m_dir;
    QString m_strSetting = m_dir.filePath("sweep.ksx");
    QString m_strReport = m_dir.filePath("report.xlsx");
    CKestrixDoc m_doc;
    std::unique_ptr<SimProcess> m_pSim;
    QString m_strPorts; // searched by the run
    QProcess m_run;
    QString m_strOut;
};

TEST_F(RunCommandTest, ACompletedRunPassesEveryStepAndReportsIt)
{
    StartSim({"--time-scale", "50"});
    const Finished run = Run({"--yes", "--operator", "Tester", "--report", m_strReport});
    EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
    for (int nStep = 1; nStep <= 8; ++nStep)
        EXPECT_TRUE(run.strOut.contains(QString("\nStep %1 of 8 ended: PASS\n").arg(nStep))) << nStep;
    EXPECT_TRUE(run.strOut.endsWith("Message: Test has been completed.\nRun ended: completed\nReport: " + m_strReport
                                    + "\n"))
        << run.strOut.toStdString();
    EXPECT_EQ(SimCommands(), RunCommandLog::Expected(m_doc.m_listExecData, 0));

    const XlsxWorkbook report(m_strReport);
    const QMap<QString, QString> content = report.SheetTexts("Content");
    for (int nRow = 11; nRow <= 18; ++nRow)
        EXPECT_EQ(content[QString("G%1").arg(nRow)], "PASS") << nRow;
    // The header as given, dated with the run's start.
    const QMap<QString, QString> condition = report.SheetTexts("Condition");
    EXPECT_EQ(condition["C7"], "Tester");
    EXPECT_NE(condition["H5"], "----");
}

// The run's document, issued twice from its journal as a new user would:
// both numbers are records of the journal, which still verifies.
TEST_F(RunCommandTest, ARunsDocumentIsIssuedTwiceFromItsJournalWhichStillVerifies)
{
    StartSim({"--time-scale", "50"});
    const Finished run = Run({"--yes", "--no-report", "--operator", "Tester", "--company", "Lab", "--address", "1 Main St",
                              "--customer", "ACME", "--model", "M", "--serial", "S", "--edition", "2012"});
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString();
    const QString strRun = Journals().Runs().front().Name();
    const auto cli = [](const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(KESTRIX_CLI_PATH), args);
        const int nExit = ExitStatus(process, 60000);
        return Finished{nExit, QString::fromUtf8(process.readAllStandardOutput()),
                        QString::fromUtf8(process.readAllStandardError())};
    };
    const QString strFirst = m_dir.filePath("first.pdf");
    const QString strSecond = m_dir.filePath("second.pdf");
    for (const QString& strPdf : {strFirst, strSecond}) {
        const Finished report = cli({"report", "--pdf", strPdf, "--journal", strRun});
        ASSERT_EQ(report.nExit, 0) << report.strErr.toStdString();
    }
    const Finished verified = cli({"journal", "verify", strRun});
    EXPECT_EQ(verified.nExit, 0) << verified.strErr.toStdString();

    const KeptRun kept = Journals().Find(strRun);
    ASSERT_EQ(kept.m_audit.reports.size(), 2);
    const QString strText = PdfDocument(strSecond).Text();
    EXPECT_TRUE(strText.contains("Report " + kept.m_audit.reports[1].strNumber)) << strText.toStdString();
    EXPECT_TRUE(strText.contains("Supersedes " + kept.m_audit.reports[0].strNumber)) << strText.toStdString();
    EXPECT_TRUE(strText.contains(QRegularExpression(
        "Ended +" + kept.m_testEnded.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"))))
        << strText.toStdString();
}

TEST_F(RunCommandTest, JsonEventsOfARunFromAGivenStep)
{
    StartSim({"--time-scale", "50"});
    const Finished run = Run({"--json", "--yes", "--from", "7", "--no-report"});
    EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
    QStringList names;
    QList<QJsonObject> events;
    QList<QJsonObject> started;
    for (const QString& strLine : run.strOut.split('\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonObject event = QJsonDocument::fromJson(strLine.toUtf8(), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << strLine.toStdString();
        EXPECT_FALSE(event["time"].toString().isEmpty());
        if (event["event"] == "timer")
            continue;
        names << event["event"].toString();
        events << event;
        if (event["event"] == "step-started")
            started << event;
    }
    EXPECT_EQ(names, QStringList({"setting", "instrument", "journal", "question", "answer", "step-started", "step-ended",
                                  "step-started", "step-ended", "message", "run-ended"}));
    ASSERT_EQ(events.size(), names.size());
    EXPECT_EQ(events.first()["format"], 1);
    EXPECT_EQ(events.first()["from"], 7);
    EXPECT_EQ(events.last()["how"], "completed");
    for (const QJsonObject& event : events) {
        if (event["event"] != "step-ended")
            continue;
        EXPECT_EQ(event["result"], "PASS");
        EXPECT_TRUE(event["reason"].isNull());
        EXPECT_TRUE(event["error"].isNull());
    }
    ASSERT_EQ(started.size(), 2);
    const CExecData& step7 = m_doc.m_listExecData[6];
    EXPECT_EQ(started[0]["step"], 7);
    EXPECT_EQ(started[0]["steps"], 8);
    EXPECT_EQ(started[0]["voltage"], step7.m_lVolt);
    EXPECT_EQ(started[0]["polarity"], step7.GetItemText(ITEM_POLARITY));
    EXPECT_EQ(started[0]["angle"], step7.m_lAngle);
    EXPECT_EQ(started[1]["step"], 8);
    EXPECT_EQ(SimCommands(), RunCommandLog::Expected(m_doc.m_listExecData, 6));
}

// An instrument that stops answering mid-step and answers again a moment
// later still runs the step: the program sends "CB" until it answers, and
// says so, instead of leaving it running.
TEST_F(RunCommandTest, ALostInstrumentThatAnswersAgainIsStopped)
{
    m_doc.m_Setting.m_lTestTime = 3600;
    Save();
    StartSim({});
    StartRun({"--yes"});
    ASSERT_TRUE(WaitForLine("Step 1 of 8 started"));
    const pid_t nSim = pid_t(m_pSim->process().processId());
    ::kill(nSim, SIGSTOP);
    const bool bLost = WaitForLine("Message: Communication with KESTRIX not available");
    QTest::qWait(1000);
    ::kill(nSim, SIGCONT);
    ASSERT_TRUE(bLost);
    const Finished run = Wait();
    EXPECT_EQ(run.nExit, 9);
    EXPECT_TRUE(run.strOut.contains("Message: The KESTRIX answered again; its test is stopped.\n"))
        << run.strOut.toStdString();
    const QStringList commands = SimCommands();
    ASSERT_TRUE(commands.contains("CA"));
    EXPECT_TRUE(commands.mid(commands.lastIndexOf("CA")).contains("CB")) << commands.join(' ').toStdString();
}

// The test is stopped through the sequencer's STOP: "CB" reaches the
// instrument after the step's start, and the step keeps no judgement.
TEST_F(RunCommandTest, SigtermStopsTheRunningTest)
{
    m_doc.m_Setting.m_lTestTime = 3600;
    Save();
    StartSim({});
    StartRun({"--yes", "--report", m_strReport});
    ASSERT_TRUE(WaitForLine("Step 1 of 8 started"));
    m_run.terminate();
    const Finished run = Wait();
    EXPECT_EQ(run.nExit, 11);
    EXPECT_TRUE(run.strOut.contains("Signal SIGTERM: stopping the test\nStep 1 of 8 ended: ------ (stopped)\n"
                                    "Message: Test is stopped.\nRun ended: stopped\n"))
        << run.strOut.toStdString();
    const QStringList commands = SimCommands();
    ASSERT_TRUE(commands.contains("CA"));
    EXPECT_EQ(commands.mid(commands.lastIndexOf("CA") + 1).value(0), "CB");
    EXPECT_EQ(XlsxWorkbook(m_strReport).SheetTexts("Content")["G11"], "------");
}

// A reader of the events that goes away (as "| head -3" does) stops the
// test as a signal would: the high voltage does not go on unwatched.
TEST_F(RunCommandTest, AReaderThatGoesAwayStopsTheTest)
{
    m_doc.m_Setting.m_lTestTime = 3600;
    Save();
    StartSim({});
    // A pipe of the test's own, whose reading end it can close.
    int anPipe[2];
    ASSERT_EQ(::pipe2(anPipe, O_CLOEXEC), 0);
    StartRun({"--yes", "--no-report"}, {}, false, [nWriter = anPipe[1]] { ::dup2(nWriter, STDOUT_FILENO); });
    ::close(anPipe[1]);
    QByteArray read;
    pollfd reader{anPipe[0], POLLIN, 0};
    while (!read.contains("Step 1 of 8 started") && ::poll(&reader, 1, 20000) > 0) {
        char buffer[4096];
        const ssize_t nRead = ::read(anPipe[0], buffer, sizeof buffer);
        if (nRead <= 0)
            break;
        read.append(buffer, nRead);
    }
    ::close(anPipe[0]);
    ASSERT_TRUE(read.contains("Step 1 of 8 started")) << read.toStdString();
    const Finished run = Wait();
    EXPECT_EQ(run.nExit, 6);
    EXPECT_TRUE(run.strErr.contains("the output could not be written")) << run.strErr.toStdString();
    const QStringList commands = SimCommands();
    ASSERT_TRUE(commands.contains("CA"));
    EXPECT_EQ(commands.mid(commands.lastIndexOf("CA") + 1).value(0), "CB");
    const std::vector<KeptRun> runs = Journals().Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Outcome(), "stopped (output lost: Broken pipe)");
}

TEST_F(RunCommandTest, AnInstrumentErrorEndsTheRunWithItsText)
{
    StartSim({"--error-at-start", "1"});
    const Finished run = Run({"--yes", "--no-report"});
    EXPECT_EQ(run.nExit, 10);
    EXPECT_TRUE(run.strOut.contains("Step 1 of 8 ended: ------ (instrument-error: EMERGENCY STOP / Check safety.)\n"
                                    "Message: EMERGENCY STOP / Check safety.\nRun ended: instrument-error\n"))
        << run.strOut.toStdString();
    const QStringList commands = SimCommands();
    EXPECT_EQ(commands.mid(commands.indexOf("CA")), QStringList({"CA", "QQ", "PN", "CB"}));
}

TEST_F(RunCommandTest, DeclinedStartStartsNothing)
{
    StartSim({});
    const Finished run = Run({"--report", m_strReport}, "n\n");
    EXPECT_EQ(run.nExit, 11);
    EXPECT_EQ(run.strErr, "Test starting. [y/N] ");
    EXPECT_TRUE(run.strOut.endsWith("Question: Test starting.\nAnswer: no\nRun ended: declined\n"))
        << run.strOut.toStdString();
    EXPECT_FALSE(SimCommands().contains("CA"));
    EXPECT_FALSE(QFile::exists(m_strReport));
}

// Nothing is sent to the instrument beyond the search.
TEST_F(RunCommandTest, RefusalsBeforeTheRun)
{
    const struct {
        const char* name;
        uint32_t ulMachineType;
        int nVoltages;
        QStringList args;
        bool bInstrument;
        int nExit;
        QString strErr;
        QString strLastOut; // the run's last event; none for a file that cannot be run
    } cases[] = {
        {"no instrument", 17, 2, {}, false, 8, "No instrument found.\n", "Run ended: no-instrument\n"},
        {"another model", 1, 2, {}, true, 3, "This data is for a type different from the connected machine.\n",
         "Run ended: refused\n"},
        {"beyond the last step", 17, 2, {"--from", "9"}, true, 5, "--from 9: the setting has 8 steps\n", ""},
        {"no steps", 17, 0, {}, true, 12, "There is no test step to start.\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.m_Setting.m_ulMachineType = c.ulMachineType;
        m_doc.m_Setting.m_valVolt.m_nValueType = c.nVoltages ? CSettingData::VALUE_SWEEP : CSettingData::VALUE_VARIABLE;
        Save();
        StartSim({});
        if (!c.bInstrument)
            m_strPorts = "/nonexistent/port";
        const Finished run = Run(c.args + QStringList("--yes"));
        EXPECT_EQ(run.nExit, c.nExit);
        EXPECT_EQ(run.strErr, c.strErr);
        EXPECT_TRUE(c.strLastOut.isEmpty() ? run.strOut.isEmpty() : run.strOut.endsWith(c.strLastOut))
            << run.strOut.toStdString();
        const QStringList commands = SimCommands();
        EXPECT_TRUE(commands.isEmpty() || commands == QStringList({"QA", "QT"})) << commands.join(' ').toStdString();
    }
}

// A script reading the events sees the question while it waits for its
// answer, not afterwards.
TEST_F(RunCommandTest, AQuestionIsToldBeforeItIsAnswered)
{
    StartSim({"--time-scale", "50"});
    StartRun({"--json", "--no-report"}, {}, true);
    ASSERT_TRUE(WaitForLine(R"({"event":"question","text":"Test starting.")")) << m_strOut.toStdString();
    m_run.waitForReadyRead(300); // whatever would follow unanswered
    m_strOut += QString::fromUtf8(m_run.readAllStandardOutput());
    EXPECT_FALSE(m_strOut.contains(R"("event":"answer")"));
    EXPECT_FALSE(m_strOut.contains(R"("event":"step-started")"));
    m_run.write("y\n");
    m_run.closeWriteChannel();
    const Finished run = Wait();
    EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
    EXPECT_TRUE(run.strOut.contains(R"({"confirmed":true,"event":"answer","text":"Test starting.")"))
        << run.strOut.toStdString();
}

} // namespace

namespace {

Finished Cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(KESTRIX_CLI_PATH), args);
    const int nExit = ExitStatus(process);
    return {nExit, QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The name of the newest kept run.
QString NewestRun()
{
    return Cli({"journal", "list"}).strOut.split('\n', Qt::SkipEmptyParts).last().section('\t', 0, 0);
}

// A run with criterion B: every step that ends normally is observed "a" and
// passes; then steps are judged from the terminal as the dialog would, a
// "c" fails, its override needs a reason; the report of the kept run shows it
// all beside the specified cells, which stay as they were.
TEST_F(RunCommandTest, ARunWithACriterionIsJudgedByTheRule)
{
    StartSim({"--time-scale", "50"});
    const Finished run = Run({"--yes", "--criterion", "B", "--json", "--report", m_strReport});
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString();
    EXPECT_TRUE(run.strOut.contains(R"("observed":"a")"));
    const QMap<QString, QString> before = XlsxWorkbook(m_strReport).SheetTexts("Content");
    const QString strRun = NewestRun();
    ASSERT_EQ(Cli({"people", "add", "Ann Smith"}).nExit, 0);

    const struct {
        QStringList args;
        int nExit;
        QString strOut;
    } steps[] = {
        // The run has ended: each change is an amendment, with who and why.
        {{"--step", "2", "--class", "b", "--effect", "display flickered", "--duration", "3", "--by", "Ann Smith",
          "--reason", "seen on the video"},
         0, "Step 2: PASS (observed b)\n"},
        {{"--step", "3", "--class", "c", "--effect", "EUT rebooted", "--duration", "12", "--by", "AS", "--reason",
          "seen on the video"},
         0, "Step 3: FAIL (observed c)\n"},
        {{"--step", "3", "--result", "PASS", "--by", "Ann Smith"}, 5, ""},
        {{"--step", "3", "--result", "PASS", "--reason", "a reboot is allowed", "--by", "Ann Smith"}, 0,
         "Step 3: PASS (observed c)\n"},
        {{"--step", "4", "--class", "e"}, 5, ""},
        {{"--step", "4", "--duration", "-1"}, 5, ""},
        {{"--step", "9", "--class", "a"}, 5, ""},
        {{"--step", "4"}, 5, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.args.join(' ').toStdString());
        const Finished judged = Cli(QStringList{"judge", strRun} + step.args);
        EXPECT_EQ(judged.nExit, step.nExit) << judged.strErr.toStdString();
        EXPECT_EQ(judged.strOut, step.strOut);
    }
    EXPECT_EQ(Cli({"judge", "no-such-run", "--step", "1", "--class", "a"}).nExit, 6);

    const QString strJudged = m_dir.filePath("judged.xlsx");
    ASSERT_EQ(Cli({"report", "--journal", strRun, "--out", strJudged}).nExit, 0);
    const XlsxWorkbook report(strJudged);
    const QMap<QString, QString> content = report.SheetTexts("Content");
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key().front() <= 'H') {
            EXPECT_EQ(content.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    EXPECT_EQ(content["K10"], "Required");
    EXPECT_EQ(content["K12"], "B");
    EXPECT_EQ(content["L12"], "b");
    EXPECT_EQ(content["M12"], "display flickered");
    EXPECT_EQ(content["N12"], "3");
    EXPECT_EQ(content["O12"], "rule");
    EXPECT_EQ(content["L13"], "c");
    EXPECT_EQ(content["O13"], "override: a reboot is allowed");
    EXPECT_EQ(content["G13"], "PASS");
    EXPECT_EQ(content["L14"], "a");
    const QMap<QString, QString> condition = report.SheetTexts("Condition");
    EXPECT_EQ(condition["C31"], "PASS when the observed class is at or better than criterion B");
}

// The journal's start (it holds the whole setting) does not fit: the run is
// refused before the high voltage, unless no journal is wanted.
TEST_F(RunCommandTest, ARunWhoseJournalCannotBeStartedIsRefused)
{
    StartSim({"--time-scale", "50"});
    const Finished refused = Run({"--json", "--yes", "--no-report"}, {}, FileSizeLimit(4096));
    EXPECT_EQ(refused.nExit, 13);
    EXPECT_TRUE(refused.strErr.startsWith("The run journal could not be started: ")) << refused.strErr.toStdString();
    EXPECT_TRUE(refused.strErr.endsWith(": File too large\nThe test is not started; --no-journal runs it without a "
                                        "journal.\n"))
        << refused.strErr.toStdString();
    const QJsonObject journal = Events(refused.strOut).value("journal");
    EXPECT_EQ(journal["kept"], false);
    EXPECT_EQ(journal["run"], QJsonValue());
    EXPECT_TRUE(journal["message"].toString().endsWith("File too large"));
    EXPECT_FALSE(SimCommands().contains("CA"));
    EXPECT_TRUE(Journals().Runs().empty());

    StartSim({"--time-scale", "50"});
    const Finished without = Run({"--json", "--yes", "--no-report", "--no-journal"}, {}, FileSizeLimit(4096));
    EXPECT_EQ(without.nExit, 0) << without.strErr.toStdString();
    EXPECT_EQ(Events(without.strOut).value("journal")["kept"], false);
    EXPECT_TRUE(Journals().Runs().empty());
}

// A record that does not fit in the middle of the run is told at once as a
// "journal" event, the status says the record is incomplete, and the run
// is listed so, never as one to restore.
TEST_F(RunCommandTest, ARecordLostMidRunIsToldAndTheStatusSaysSo)
{
    StartSim({"--time-scale", "50"});
    ASSERT_EQ(Run({"--yes", "--no-report"}).nExit, 0);
    const std::vector<KeptRun> whole = Journals().Runs();
    ASSERT_EQ(whole.size(), 1u);
    QFile journal(whole[0].m_strPath);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray bytes = journal.readAll();
    qsizetype nStart = 0; // the end of the four records of the start
    for (int n = 0; n < 4; ++n)
        nStart = bytes.indexOf('\n', nStart) + 1;
    QDir(Journals().Path()).removeRecursively();

    StartSim({"--time-scale", "50"});
    const Finished run = Run({"--json", "--yes", "--no-report"}, {}, FileSizeLimit(rlim_t(nStart + 120)));
    EXPECT_EQ(run.nExit, 13) << run.strErr.toStdString();
    const QList<QJsonObject> events = Events(run.strOut).values("journal");
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1]["kept"], true); // the start; a QMultiMap holds the newest first
    EXPECT_EQ(events[0]["kept"], false);
    EXPECT_EQ(events[0]["run"], events[1]["run"]);
    EXPECT_TRUE(events[0]["message"].toString().contains("could not be written: File too large.\n"));
    const std::vector<KeptRun> runs = Journals().Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].Outcome().startsWith("record incomplete")) << runs[0].Outcome().toStdString();
}

// Whatever follows the setting in its file is not the setting's: the run's
// hash is of the bytes the setting was read from.
TEST_F(RunCommandTest, AHugeTailAfterTheSettingIsNotHashed)
{
    QFile setting(m_strSetting);
    ASSERT_TRUE(setting.open(QIODevice::ReadOnly));
    const QByteArray bytes = setting.readAll();
    setting.close();
    ASSERT_TRUE(setting.resize(bytes.size() + (qint64(4) << 30))); // sparse
    StartSim({"--time-scale", "50"});
    const Finished run = Run({"--yes", "--no-report", "--from", "8"});
    EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
    const std::vector<KeptRun> runs = Journals().Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].m_fileSha256, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

// A lock file in the shared lock folder, wherever it came from (a program
// killed before it wrote its number, a dead process, another user's live
// one), never keeps the instrument from a run: the device's own lock rules.
TEST_F(RunCommandTest, ALockFileInTheSharedFolderBlocksNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's lock file needs root";
    constexpr uid_t kNobody = 65534;
    StartSim({});
    const QString strLock = "/var/lock/LCK.." + m_strPorts.mid(QString("/dev/").size()).replace('/', '_');
    const pid_t nDead = ::fork();
    if (nDead == 0)
        ::_exit(0);
    ::waitpid(nDead, nullptr, 0);
    const pid_t nOthers = ::fork();
    if (nOthers == 0) {
        if (::setuid(kNobody) == 0)
            ::pause();
        ::_exit(1);
    }
    const struct {
        const char* szWhat;
        QByteArray text;
    } locks[] = {{"empty", ""}, {"a dead process", QByteArray::number(nDead) + "\n"},
                 {"another user's live process", QByteArray::number(nOthers) + "\nkestrix-cli\n\n"}};
    for (const auto& lock : locks) {
        SCOPED_TRACE(lock.szWhat);
        QFile file(strLock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lock.text);
        file.close();
        ASSERT_EQ(::chown(QFile::encodeName(strLock).constData(), kNobody, kNobody), 0);
        QProcess status;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTRIX_PORTS", m_strPorts);
        status.setProcessEnvironment(environment);
        status.start(QStringLiteral(KESTRIX_CLI_PATH), {"status"});
        EXPECT_EQ(ExitStatus(status), 0) << status.readAllStandardError().toStdString();
    }
    QFile::remove(strLock);
    ::kill(nOthers, SIGKILL);
    ::waitpid(nOthers, nullptr, 0);
}

// One instrument reached under two names (a link): the second run finds its
// port in use, whoever runs it, root included, and tells so.
TEST_F(RunCommandTest, APortInUseUnderAnotherNameIsTold)
{
    m_doc.m_Setting.m_lTestTime = 3600;
    Save();
    StartSim({});
    StartRun({"--yes", "--no-report"});
    ASSERT_TRUE(WaitForLine("Step 1 of 8 started"));
    const QString strLink = m_dir.filePath("instrument");
    ASSERT_TRUE(QFile::link(m_strPorts, strLink));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KESTRIX_PORTS", strLink);
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(KESTRIX_CLI_PATH), {"run", "--yes", "--no-report", m_strSetting});
    EXPECT_EQ(ExitStatus(second), 8);
    EXPECT_EQ(QString::fromUtf8(second.readAllStandardError()),
              "The port " + strLink + " is in use by another program.\n");

    m_run.terminate();
    EXPECT_EQ(Wait().nExit, 11);
    EXPECT_EQ(SimCommands().count("QT"), 2); // the first run's search and START only
}

} // namespace

namespace {

// The EUT's link, watched by a monitor, is down for a second in the middle
// of the last step: one observation of about that long on that step, told
// as it opens and closes, and listed in the report under the step.
TEST_F(RunCommandTest, AMonitorSeesTheEutsLinkGoAndComeBack)
{
    QTcpServer eut;
    ASSERT_TRUE(eut.listen(QHostAddress::LocalHost));
    const quint16 nPort = eut.serverPort();
    m_doc.m_Setting.m_lTestTime = 4;
    Save();
    StartSim({});
    const QString strMonitor = QStringLiteral("tcp:127.0.0.1:%1").arg(nPort);
    StartRun({"--yes", "--json", "--from", "8", "--report", m_strReport, "--monitor", strMonitor, "--monitor-interval",
              "0.2"});
    while (!m_strOut.contains(R"("event":"step-started")") && m_run.waitForReadyRead(20000))
        m_strOut += QString::fromUtf8(m_run.readAllStandardOutput());
    QTest::qWait(500);
    eut.close();
    QTest::qWait(1000);
    ASSERT_TRUE(eut.listen(QHostAddress::LocalHost, nPort));
    const Finished run = Wait();
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString();

    const QList<QJsonObject> seen = Events(run.strOut).values("eut");
    ASSERT_EQ(seen.size(), 2) << run.strOut.toStdString();
    const QJsonObject closed = seen.first(); // QMultiMap: the latest first
    EXPECT_EQ(seen.last()["what"], "opened");
    EXPECT_EQ(closed["what"], "closed");
    EXPECT_EQ(closed["step"], 8);
    EXPECT_EQ(closed["source"], strMonitor);
    EXPECT_NEAR(closed["duration"].toDouble(), 1.0, 0.6);
    EXPECT_EQ(Events(run.strOut).value("step-ended")["observed"], "b");
    const QString strListed = XlsxWorkbook(m_strReport).SheetTexts("Content")["P18"];
    EXPECT_TRUE(strListed.contains(strMonitor)) << strListed.toStdString();
}

// A run that completed with a step failed by the rule ends with a status of
// its own, so a script tells it from one where every step passed.
TEST_F(RunCommandTest, ACompletedRunWithAFailedStepHasAStatusOfItsOwn)
{
    StartSim({});
    // A check that gets no answer within its second opens an observation, still open at the step's end: "c".
    const Finished run = Run({"--yes", "--from", "8", "--no-report", "--criterion", "A", "--monitor", "cmd:/bin/sleep 5",
                              "--monitor-interval", "1"});
    EXPECT_EQ(run.nExit, 15) << run.strErr.toStdString() << run.strOut.toStdString();
    EXPECT_TRUE(run.strOut.contains("Step 8 of 8 ended: FAIL (observed c)")) << run.strOut.toStdString();
    EXPECT_TRUE(run.strOut.contains("Run ended: completed")) << run.strOut.toStdString();
}

// A monitor that cannot start, or does not read, refuses the run before the instrument is searched.
TEST_F(RunCommandTest, AMonitorThatCannotStartRefusesTheRun)
{
    StartSim({});
    for (const QString& strMonitor : {QStringLiteral("cmd:/nonexistent/eut-check"), QStringLiteral("ftp:eut")}) {
        const Finished refused = Run({"--yes", "--monitor", strMonitor});
        EXPECT_EQ(refused.nExit, 5);
        EXPECT_TRUE(refused.strErr.startsWith("The monitor " + strMonitor)) << refused.strErr.toStdString();
    }
    EXPECT_TRUE(SimCommands().isEmpty());
}

} // namespace
