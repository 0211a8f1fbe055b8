// kestrix-cli run against kestrix-sim running as its own program: what the
// run prints, what reaches the instrument, the exit status and the report.
#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "report/SweepSetting.h"
#include "report/XlsxWorkbook.h"
#include "support/ProcessExit.h"
#include "support/QtPrinters.h"
#include "support/RunCommandLog.h"
#include "support/SimProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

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

    // With bAnswerLater the input stays open for answers still to come.
    void StartRun(const QStringList& args, const QByteArray& input = {}, bool bAnswerLater = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KESTRIX_PORTS", m_strPorts);
        m_run.setProcessEnvironment(environment);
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

    Finished Run(const QStringList& args, const QByteArray& input = {})
    {
        StartRun(args, input);
        return Wait();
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
    EXPECT_EQ(names, QStringList({"setting", "instrument", "question", "answer", "step-started", "step-ended",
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

    const struct {
        QStringList args;
        int nExit;
        QString strOut;
    } steps[] = {
        {{"--step", "2", "--class", "b", "--effect", "display flickered", "--duration", "3"}, 0, "Step 2: PASS (observed b)\n"},
        {{"--step", "3", "--class", "c", "--effect", "EUT rebooted", "--duration", "12"}, 0, "Step 3: FAIL (observed c)\n"},
        {{"--step", "3", "--result", "PASS"}, 5, ""},
        {{"--step", "3", "--result", "PASS", "--reason", "a reboot is allowed"}, 0, "Step 3: PASS (observed c)\n"},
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

} // namespace
