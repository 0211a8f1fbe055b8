// A test plan of three ports made with kestrix-cli plan and run with
// kestrix-cli run against kestrix-sim: each port's parameters reach the
// instrument in order, every journal record names its port, the workbook
// holds each port's sheets and the document a section for each, the plan
// run is listed, shown and verified as one record, a kill between ports
// goes on at the next, and a signal or a plan journal that cannot be
// written ends the plan run without running another port.
#include "data/CKestrixDoc.h"
#include "lab/TestPlan.h"
#include "report/XlsxWorkbook.h"
#include "records/JournalFolder.h"
#include "records/JournalLine.h"
#include "records/KeptPlanRun.h"
#include "report/PdfDocument.h"
#include "support/ProcessExit.h"
#include "support/QtPrinters.h"
#include "support/RunCommandLog.h"
#include "support/SimProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>

namespace {

struct PlanCliRun {
    int nExit = -1;
    QString strOut;
    QString strErr;
};

class PlanRunTest : public testing::Test
{
protected:
    PlanRunTest()
    {
        QDir(JournalsPath()).removeRecursively();
        // AC mains on the coupling network at level 3, PE at level 3, Ethernet on the clamp at level 2.
        EXPECT_EQ(Cli({"plan", "new", m_strPlan, "--machine", "17", "--title", "Burst", "--eut-model", "Gateway 4",
                       "--eut-serial", "SN 7"})
                      .nExit,
                  0);
        for (const QStringList& port : {
                 QStringList{"--name", "AC mains", "--kind", "ac", "--level", "3", "--coupling", "cdn:L1,N,PE"},
                 QStringList{"--name", "PE", "--kind", "pe", "--level", "3"},
                 QStringList{"--name", "Ethernet", "--kind", "signal", "--level", "2", "--criterion", "B"},
             }) {
            const PlanCliRun added = Cli(QStringList{"plan", "add-port", m_strPlan, "--time", "2"} + port);
            EXPECT_EQ(added.nExit, 0) << added.strErr.toStdString();
        }
    }

    static QString JournalsPath() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Orvantec/KESTRIX/journal"; }

    void StartSim(const QString& strTimeScale = "50")
    {
        m_strLog = m_dir.filePath(QStringLiteral("commands-%1.log").arg(++m_nSims));
        m_pSim = std::make_unique<SimProcess>(QStringList{"--time-scale", strTimeScale, "--log", m_strLog});
        ASSERT_FALSE(m_pSim->devicePath().isEmpty());
    }

    // What the simulator received once it is gone, polls left out.
    QStringList SimCommands()
    {
        m_pSim.reset();
        return RunCommandLog::Read(m_strLog);
    }

    // With bAnswerLater the input stays open for answers still to come.
    void Start(QProcess& process, const QStringList& args, const QByteArray& input = {}, bool bAnswerLater = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (m_pSim)
            environment.insert("KESTRIX_PORTS", m_pSim->devicePath());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(KESTRIX_CLI_PATH), args);
        process.waitForStarted(5000);
        process.write(input);
        if (!bAnswerLater)
            process.closeWriteChannel();
    }

    // The plan run on the terminal, the first port's questions answered,
    // waiting at the second port's coupling question.
    void StartAtTheSecondCoupling(QProcess& process)
    {
        Start(process, {"run", "--no-report", m_strPlan}, "y\ny\n", true);
        process.setReadChannel(QProcess::StandardError); // where the questions are asked
        QString strErr;
        const QString strQuestion = "Connect 'PE' to the coupling network on PE, then press OK [y/N] ";
        while (!strErr.contains(strQuestion) && process.waitForReadyRead(30000))
            strErr += QString::fromUtf8(process.readAllStandardError());
        ASSERT_TRUE(strErr.contains(strQuestion)) << strErr.toStdString();
    }

    static QString PlansPath() { return JournalsPath() + "/plans"; }
    static KeptPlanRun OnlyPlanRun()
    {
        const std::vector<KeptPlanRun> plans = KeptPlanRun::All(PlansPath());
        EXPECT_EQ(plans.size(), 1u);
        return plans.empty() ? KeptPlanRun() : plans.front();
    }

    PlanCliRun Cli(const QStringList& args, const QByteArray& input = {})
    {
        QProcess process;
        Start(process, args, input);
        const int nExit = ExitStatus(process, 60000);
        return {nExit, QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The commands each port's run sends, from its first step (the first port's from nFrom).
    QStringList Expected(std::initializer_list<int> ports, size_t nFrom = 0) const
    {
        CDocFileResult result;
        const std::optional<TestPlan> plan = TestPlan::Read(m_strPlan, result);
        QStringList commands;
        for (int nPort : ports) {
            const CKestrixDoc doc = plan->m_ports[size_t(nPort)].Document(m_strPlan);
            commands += RunCommandLog::Expected(doc.m_listExecData, nPort == *ports.begin() ? nFrom : 0);
        }
        return commands;
    }

    // Runs the plan until its output holds strEvent (after strAfter), then kills it.
    void KillAt(const QString& strEvent, const QString& strAfter = {})
    {
        QProcess first;
        Start(first, {"run", "--yes", "--json", "--no-report", m_strPlan});
        QString strOut;
        const auto reached = [&] {
            const qsizetype nFrom = strAfter.isEmpty() ? 0 : strOut.indexOf(strAfter);
            return nFrom >= 0 && strOut.indexOf(strEvent, nFrom) >= 0;
        };
        while (!reached() && first.waitForReadyRead(30000))
            strOut += QString::fromUtf8(first.readAllStandardOutput());
        ASSERT_TRUE(reached()) << strOut.toStdString();
        first.kill();
        first.waitForFinished(5000);
    }

    // The field strField of each record of each run journal, by journal, in the order they ran.
    static QList<QStringList> FieldOfRecords(const QString& strField)
    {
        QList<QStringList> journals;
        for (const KeptRun& run : JournalFolder(JournalsPath()).Runs()) {
            QFile file(run.m_strPath);
            file.open(QIODevice::ReadOnly);
            QStringList values;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (const std::optional<QJsonObject> record = JournalLine::Decode(line))
                    values.append(record->value(strField).toString());
            }
            journals.append(values);
        }
        return journals;
    }

    // The ports named in each run journal, by journal, in the order they ran.
    static QList<QStringList> PortsOfRecords()
    {
        QList<QStringList> journals = FieldOfRecords("port");
        for (QStringList& ports : journals)
            ports.removeDuplicates();
        return journals;
    }

    void ExpectEveryPortPassedInTheWorkbook() const
    {
        const XlsxWorkbook report(m_strReport);
        EXPECT_EQ(report.SheetNames(), (QStringList{"Condition AC mains", "Content AC mains", "AC mains",
                                                    "Condition PE", "Content PE", "PE", "Condition Ethernet",
                                                    "Content Ethernet", "Ethernet"}));
        for (const char* szPort : {"AC mains", "PE", "Ethernet"}) {
            const QMap<QString, QString> content = report.SheetTexts(QString("Content ") + szPort);
            EXPECT_EQ(content["G11"], "PASS") << szPort;
            EXPECT_EQ(content["G12"], "PASS") << szPort;
            EXPECT_EQ(report.SheetTexts(QString("Condition ") + szPort)["C5"], "Gateway 4") << szPort;
        }
    }

    QTemporaryDir m_dir;
    QString m_strPlan = m_dir.filePath("gateway.ksp");
    QString m_strReport = m_dir.filePath("report.xlsx");
    std::unique_ptr<SimProcess> m_pSim;
    QString m_strLog;
    int m_nSims = 0;
};

TEST_F(PlanRunTest, ThePlanShowsItsPortsAndPresets)
{
    const PlanCliRun shown = Cli({"plan", "show", m_strPlan});
    ASSERT_EQ(shown.nExit, 0) << shown.strErr.toStdString();
    EXPECT_TRUE(shown.strOut.contains("\n1\tAC mains\tAC power\tcdn:L1,N,PE\t3\t2\t5.0\t+/-\t2\tnone\t2\t"
                                      "time per polarity 2 s (preset 60 s)\n"))
        << shown.strOut.toStdString();
    EXPECT_TRUE(shown.strOut.contains("\n2\tPE\tprotective earth\tcdn:PE\t3\t2\t"));
    EXPECT_TRUE(shown.strOut.contains("\n3\tEthernet\tsignal/control\tclamp\t2\t0.5\t5.0\t+/-\t2\tB\t2\t"));
    EXPECT_TRUE(shown.strOut.endsWith("Steps\t6\nTest time\t0:00:12\n"));

    struct Refusal {
        QStringList args;
        int nExit;
        const char* message;
    };
    const Refusal refusals[] = {
        {{"--name", "Mains 2", "--kind", "ac", "--level", "X", "--kv", "5"}, 5,
         "The port \"Mains 2\" is refused: the voltage 5000 V is outside the instrument's range 200 V to 4800 V.\n"},
        {{"--name", "Mains 2", "--kind", "ac", "--level", "X"}, 5, "level X needs --kv"},
        {{"--name", "PE", "--kind", "pe", "--level", "1"}, 5, "the plan has a port \"PE\" already"},
        {{"--name", "USB", "--kind", "usb", "--level", "1"}, 5, "--kind is one of ac, dc, pe, signal"},
        {{"--name", "Mains 2", "--kind", "ac", "--level", "1", "--coupling", "cdn:L1,L7"}, 5, "--coupling: the lines"},
    };
    for (const Refusal& refusal : refusals) {
        const PlanCliRun refused = Cli(QStringList{"plan", "add-port", m_strPlan} + refusal.args);
        EXPECT_EQ(refused.nExit, refusal.nExit) << refusal.message;
        EXPECT_TRUE(refused.strErr.contains(refusal.message)) << refused.strErr.toStdString();
    }
    EXPECT_EQ(Cli({"plan", "show", m_strPlan}).strOut, shown.strOut); // nothing written
}

TEST_F(PlanRunTest, ThreePortsRunInOrderEachWithItsParameters)
{
    StartSim();
    const QString strPdf = m_dir.filePath("report.pdf");
    const PlanCliRun run = Cli({"run", "--yes", "--report", m_strReport, "--pdf", strPdf, "--company", "Lab",
                                "--address", "1 Road", "--customer", "Maker", "--edition", "2012", "--operator", "Ann",
                                m_strPlan});
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString() << run.strOut.toStdString();
    EXPECT_EQ(SimCommands(), Expected({0, 1, 2}));
    for (const char* szPrompt : {"Question: Connect 'AC mains' to the coupling network on L1, N, PE, then press OK",
                                 "Question: Connect 'PE' to the coupling network on PE, then press OK",
                                 "Question: Connect the capacitive clamp to 'Ethernet', then press OK"})
        EXPECT_TRUE(run.strOut.contains(QString(szPrompt) + "\nAnswer: yes")) << szPrompt;
    EXPECT_TRUE(run.strOut.contains("\nPort 3 of 3 ended: Ethernet (completed)\nPlan ended: completed"));
    EXPECT_EQ(PortsOfRecords(), (QList<QStringList>{{"AC mains"}, {"PE"}, {"Ethernet"}}));
    ExpectEveryPortPassedInTheWorkbook();
    EXPECT_TRUE(run.strOut.endsWith("Report: " + strPdf + "\n")) << run.strOut.toStdString();

    // The summary of all ports first, then a section for each, in order.
    const QString strText = PdfDocument(strPdf).Text().simplified();
    qsizetype nAt = 0;
    for (const char* szText : {"Ports No. Port Coupling Level Criterion Result", "1 AC mains cdn:L1,N,PE 3 (2 kV) none PASS",
                               "2 PE cdn:PE 3 (2 kV) none PASS", "3 Ethernet clamp 2 (0.5 kV) B PASS",
                               "Overall result of the plan: PASS",
                               "Port 1: AC mains", "Port 2: PE", "Port 3: Ethernet", "Plan run plan-", "End of report"}) {
        nAt = strText.indexOf(szText, nAt);
        EXPECT_GE(nAt, 0) << szText << "\n" << strText.toStdString();
    }

    const KeptPlanRun plan = OnlyPlanRun();
    const PlanCliRun list = Cli({"journal", "list"});
    EXPECT_EQ(list.nExit, 0) << list.strErr.toStdString();
    const QStringList runs = plan.PortRuns();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_TRUE(list.strOut.contains(QString("\t%1 port 3 \"Ethernet\"\n").arg(plan.Name())));
    EXPECT_TRUE(list.strOut.contains(QString("\t%1\t3 ports: AC mains, PE, Ethernet\tcompleted\t%2\n")
                                         .arg(m_strPlan, QString::fromLatin1(plan.m_chain.Seal()))))
        << list.strOut.toStdString();

    const PlanCliRun verified = Cli({"journal", "verify", plan.Name()});
    EXPECT_EQ(verified.nExit, 0) << verified.strErr.toStdString();
    EXPECT_TRUE(verified.strOut.endsWith(QString::fromLatin1(plan.m_chain.Seal()) + "\n"));

    const PlanCliRun shown = Cli({"journal", "show", plan.Name()});
    EXPECT_EQ(shown.nExit, 0) << shown.strErr.toStdString();
    EXPECT_TRUE(shown.strOut.contains(QString("\n3\tEthernet\tclamp\t2 (0.5 kV)\tB\tyes\t%1\tcompleted\tPASS\n")
                                          .arg(runs[2])))
        << shown.strOut.toStdString();

    // Each document's number is recorded in the plan run's journal, after
    // its seal: issued again, it supersedes the first, and the plan run
    // still verifies under the same seal.
    const QString strFirst = plan.m_strLastReportNumber;
    ASSERT_FALSE(strFirst.isEmpty());
    EXPECT_TRUE(PdfDocument(strPdf).Text().contains("Report " + strFirst));
    const QString strAgain = m_dir.filePath("again.pdf");
    const PlanCliRun again = Cli({"report", "--journal", plan.Name(), "--pdf", strAgain});
    ASSERT_EQ(again.nExit, 0) << again.strErr.toStdString();
    const QString strSecond = OnlyPlanRun().m_strLastReportNumber;
    EXPECT_NE(strSecond, strFirst);
    const QString strAgainText = PdfDocument(strAgain).Text();
    EXPECT_TRUE(strAgainText.contains("Report " + strSecond)) << strAgainText.toStdString();
    EXPECT_TRUE(strAgainText.contains("Supersedes " + strFirst)) << strAgainText.toStdString();
    const PlanCliRun reverified = Cli({"journal", "verify", plan.Name()});
    EXPECT_EQ(reverified.nExit, 0) << reverified.strErr.toStdString();
    EXPECT_TRUE(reverified.strOut.endsWith(QString::fromLatin1(plan.m_chain.Seal()) + "\n"));

    // Held by another program, the plan run's journal takes no number: no document.
    {
        QFile held(plan.m_strPath);
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        ASSERT_EQ(::flock(held.handle(), LOCK_EX), 0);
        const QString strRefused = m_dir.filePath("refused.pdf");
        const PlanCliRun refused = Cli({"report", "--journal", plan.Name(), "--pdf", strRefused});
        EXPECT_EQ(refused.nExit, 7) << refused.strErr.toStdString();
        EXPECT_FALSE(QFile::exists(strRefused));
        EXPECT_EQ(OnlyPlanRun().m_strLastReportNumber, strSecond);
    }

    // A port's run that no longer holds the seal the plan run recorded fails the plan run.
    QFile journal(JournalsPath() + "/" + runs[1] + ".journal");
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write("{\"event\":\"run-ended\"}\t00000000\n");
    journal.close();
    const PlanCliRun broken = Cli({"journal", "verify", plan.Name()});
    EXPECT_EQ(broken.nExit, 14);
    EXPECT_TRUE(broken.strErr.startsWith(QString("Port 2 \"PE\": the run %1 does not verify: line ").arg(runs[1])))
        << broken.strErr.toStdString();
}

TEST_F(PlanRunTest, AKillBetweenPortsGoesOnAtTheNextPort)
{
    StartSim();
    KillAt("\"event\":\"port-ended\"");
    EXPECT_EQ(SimCommands(), Expected({0}));

    StartSim();
    const PlanCliRun second = Cli({"run", "--yes", "--resume", "--report", m_strReport, m_strPlan});
    ASSERT_EQ(second.nExit, 0) << second.strErr.toStdString();
    EXPECT_TRUE(second.strOut.startsWith("Question: An unfinished run of this plan ("));
    EXPECT_TRUE(second.strOut.contains(") reached port 2 \"PE\". Go on from there?\nAnswer: yes\nPort 2 of 3: PE"))
        << second.strOut.toStdString();
    EXPECT_FALSE(second.strOut.contains("Port 1 of 3"));
    EXPECT_EQ(SimCommands(), Expected({1, 2}));
    // One report for the whole plan: the first port's judgements from the run that was killed.
    ExpectEveryPortPassedInTheWorkbook();
    // The plan journal's chain goes on past the kill, and it is one record still.
    const PlanCliRun verified = Cli({"journal", "verify", OnlyPlanRun().Name()});
    EXPECT_EQ(verified.nExit, 0) << verified.strErr.toStdString();
}

TEST_F(PlanRunTest, AKillInAPortGoesOnAtItsStep)
{
    StartSim();
    KillAt("\"event\":\"step-ended\"", "\"event\":\"port\",\"name\":\"PE\"");
    SimCommands();

    StartSim();
    const PlanCliRun second = Cli({"run", "--yes", "--resume", "--report", m_strReport, m_strPlan});
    ASSERT_EQ(second.nExit, 0) << second.strErr.toStdString();
    EXPECT_TRUE(second.strOut.contains(") reached port 2 \"PE\". Go on from there?\nAnswer: yes\nPort 2 of 3: PE"));
    EXPECT_TRUE(second.strOut.contains("Restored: run-")) << second.strOut.toStdString();
    EXPECT_EQ(SimCommands(), Expected({1, 2}, 1));
    ExpectEveryPortPassedInTheWorkbook();
}

// A plan run not restored is ended with the port's run it cut short, so
// both stay sealed records, and no port of the next plan run takes that
// run up for its own.
TEST_F(PlanRunTest, APlanRunNotRestoredEndsItsPortsRunToo)
{
    StartSim();
    KillAt("\"event\":\"step-ended\"", "\"event\":\"port\",\"name\":\"PE\"");
    SimCommands();
    const QString strCut = OnlyPlanRun().Name();

    StartSim();
    // No to the plan run, yes to whatever else is asked.
    const PlanCliRun second = Cli({"run", "--yes", "--no-report", m_strPlan}, "n\ny\n");
    ASSERT_EQ(second.nExit, 0) << second.strErr.toStdString();
    EXPECT_TRUE(second.strErr.startsWith("An unfinished run of this plan (" + strCut + ")"));
    EXPECT_FALSE(second.strErr.contains("An unfinished test run")) << second.strErr.toStdString();
    EXPECT_FALSE(second.strOut.contains("Restored: ")) << second.strOut.toStdString();
    EXPECT_EQ(SimCommands(), Expected({0, 1, 2}));
    const PlanCliRun verified = Cli({"journal", "verify", strCut});
    EXPECT_EQ(verified.nExit, 0) << verified.strErr.toStdString();
    EXPECT_EQ(KeptPlanRun::Find(PlansPath(), strCut)->Outcome(), "interrupted (not restored)");
    EXPECT_EQ(JournalFolder(JournalsPath()).Runs()[1].Outcome(), "interrupted (not restored)");
}

// The questions answered on the terminal, all at once: the plan's and each port's run's.
TEST_F(PlanRunTest, ASkippedPortIsRecordedWithItsReason)
{
    StartSim();
    ASSERT_EQ(Cli({"people", "add", "Ann Smith"}).nExit, 0);
    const QString strPdf = m_dir.filePath("report.pdf");
    const PlanCliRun run =
        Cli({"run", "--report", m_strReport, "--skip", "PE=No PE terminal on this variant", "--pdf", strPdf, "--company",
             "Lab", "--address", "1 Road", "--customer", "Maker", "--edition", "2012", "--operator", "Ann Smith",
             m_strPlan},
            "y\ny\ny\ny\n");
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString() << run.strOut.toStdString();
    // A port keeps its plan number, and every port's run is performed by the plan run's operator.
    const QString strText = PdfDocument(strPdf).Text().simplified();
    EXPECT_TRUE(strText.contains("Port 3: Ethernet")) << strText.toStdString();
    EXPECT_FALSE(strText.contains("Port 2: Ethernet"));
    EXPECT_TRUE(strText.contains("Performed by Ann Smith (")) << strText.toStdString();
    const QStringList runs = OnlyPlanRun().PortRuns();
    ASSERT_EQ(runs.size(), 3);
    EXPECT_TRUE(runs[1].isEmpty()); // skipped
    for (const QString& strRun : {runs[0], runs[2]})
        EXPECT_EQ(JournalFolder(JournalsPath()).Find(strRun).m_audit.performer.strName, "Ann Smith");
    EXPECT_EQ(Cli({"journal", "approve", runs[0], "--by", "Ann Smith"}).nExit, 14);
    EXPECT_TRUE(run.strOut.contains("\nPort 2 of 3 skipped: PE (No PE terminal on this variant)\nPort 3 of 3: Ethernet"));
    EXPECT_EQ(SimCommands(), Expected({0, 2}));
    EXPECT_EQ(XlsxWorkbook(m_strReport).SheetNames(),
              (QStringList{"Condition AC mains", "Content AC mains", "AC mains", "Condition Ethernet",
                           "Content Ethernet", "Ethernet"}));
    const QDir plans(JournalsPath() + "/plans");
    QFile journal(plans.filePath(plans.entryList(QDir::Files).value(0)));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray records = journal.readAll();
    EXPECT_TRUE(records.contains("\"event\":\"port-skipped\",\"index\":2,\"port\":\"PE\","));
    EXPECT_TRUE(records.contains("\"reason\":\"No PE terminal on this variant\""));
}

// A port whose step fails by the rule does not stop the plan run, which
// completes with the status of a run with failed steps.
TEST_F(PlanRunTest, AFailedPortGivesThePlanRunTheStatusOfFailedSteps)
{
    StartSim("1");
    // A check that gets no answer within its second opens an observation, still open at the step's end: "c".
    const PlanCliRun run = Cli({"run", "--yes", "--no-report", "--skip", "AC mains=not today", "--monitor",
                                "cmd:/bin/sleep 5", "--monitor-interval", "1", m_strPlan});
    EXPECT_EQ(run.nExit, 15) << run.strErr.toStdString() << run.strOut.toStdString();
    EXPECT_TRUE(run.strOut.contains("Port 3 of 3 ended: Ethernet (completed)\nPlan ended: completed"))
        << run.strOut.toStdString();
}

// While the coupling question waits the instrument is already stopped: a
// signal ends the plan run as stopped, as it ends a run.
TEST_F(PlanRunTest, ASignalAtTheCouplingQuestionStopsThePlanRun)
{
    for (const int nSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(nSignal);
        QDir(JournalsPath()).removeRecursively();
        StartSim();
        QProcess run;
        StartAtTheSecondCoupling(run);
        ::kill(pid_t(run.processId()), nSignal);
        EXPECT_EQ(ExitStatus(run), 11);
        const QString strOut = QString::fromUtf8(run.readAllStandardOutput());
        EXPECT_TRUE(strOut.contains("\nPlan ended: stopped")) << strOut.toStdString();

        const QStringList commands = SimCommands();
        EXPECT_EQ(commands, Expected({0}));
        EXPECT_EQ(commands.last(), "CB");
        const KeptPlanRun plan = OnlyPlanRun();
        EXPECT_EQ(plan.Outcome(), "stopped");
        EXPECT_EQ(plan.m_chain.Problem(), "");
    }
}

// A plan journal that cannot take another record (its file at the size
// limit, as on a full disk) stops the plan run before another port runs,
// and nothing is recorded of what did not happen.
TEST_F(PlanRunTest, APlanJournalThatCannotBeWrittenStopsThePlanRun)
{
    StartSim();
    constexpr rlim_t kLimit = 1 << 20;
    QProcess run;
    run.setChildProcessModifier([] {
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    StartAtTheSecondCoupling(run);
    const QString strPlan = OnlyPlanRun().m_strPath;
    QFile journal(strPlan);
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write(QByteArray(kLimit, ' '));
    journal.close();
    run.write("y\n");
    EXPECT_EQ(ExitStatus(run), 13);
    const QString strErr = QString::fromUtf8(run.readAllStandardError());
    EXPECT_TRUE(strErr.contains("The plan run is stopped at port 2: its journal " + strPlan + " cannot be written.\n"))
        << strErr.toStdString();
    EXPECT_EQ(SimCommands(), Expected({0}));
    const KeptPlanRun plan = OnlyPlanRun();
    EXPECT_FALSE(plan.m_bEnded);
    EXPECT_TRUE(plan.m_ports[1].strConfirmed.isEmpty());
    EXPECT_TRUE(plan.m_ports[1].runs.isEmpty());
}

// A port that names monitors of its own runs with them in place of those
// of the command line; one that cannot run here refuses the plan run.
TEST_F(PlanRunTest, APortsOwnMonitorsWatchItsRunInPlaceOfTheProgramsOnes)
{
    const PlanCliRun refused = Cli({"plan", "add-port", m_strPlan, "--name", "USB", "--kind", "signal", "--level", "1",
                                    "--monitor", "ftp:eut"});
    EXPECT_EQ(refused.nExit, 5);
    EXPECT_TRUE(refused.strErr.contains("--monitor ftp:eut: ")) << refused.strErr.toStdString();
    const PlanCliRun added = Cli({"plan", "add-port", m_strPlan, "--name", "USB", "--kind", "signal", "--level", "1",
                                  "--time", "2", "--monitor", "cmd:true"});
    ASSERT_EQ(added.nExit, 0) << added.strErr.toStdString();
    EXPECT_TRUE(Cli({"plan", "show", m_strPlan}).strOut.contains("\nMonitors\tUSB\tcmd:true\nSteps\t8\n"));

    // Its first check fails a second into the first step, never before it.
    StartSim("1");
    const QStringList skips{"--skip", "AC mains=not today", "--skip", "Ethernet=not today"};
    const PlanCliRun run = Cli(QStringList{"run", "--yes", "--trust-plan-monitors", "--no-report", "--monitor",
                                           "cmd:timeout 1 sleep 5", "--monitor-interval", "3"}
                               + skips + QStringList{m_strPlan});
    EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString() << run.strOut.toStdString();
    const QList<QStringList> events = FieldOfRecords("event");
    ASSERT_EQ(events.size(), 2);
    EXPECT_TRUE(events[0].contains("eut-opened")) << events[0].join(' ').toStdString(); // PE: the command line's
    EXPECT_FALSE(events[1].contains("eut-opened")) << events[1].join(' ').toStdString(); // USB: cmd:true

    const PlanCliRun missing = Cli({"plan", "add-port", m_strPlan, "--name", "Serial", "--kind", "signal", "--level",
                                    "1", "--monitor", "cmd:/nonexistent/probe"});
    ASSERT_EQ(missing.nExit, 0) << missing.strErr.toStdString();
    const PlanCliRun cannot = Cli({"run", "--yes", "--no-report", m_strPlan});
    EXPECT_EQ(cannot.nExit, 5);
    EXPECT_TRUE(cannot.strErr.contains("The monitors of the port \"Serial\" cannot run.")) << cannot.strErr.toStdString();
}

// A plan's own programs are code from a document: they run only once the
// operator allowed them (--yes does not), and only for the plan's very bytes.
TEST_F(PlanRunTest, APlansOwnProgramsRunOnlyOnceAllowedForItsBytes)
{
    const QString strPwned = m_dir.filePath("PWNED");
    const PlanCliRun added = Cli({"plan", "add-port", m_strPlan, "--name", "USB", "--kind", "signal", "--level", "1",
                                  "--time", "2", "--monitor", "cmd:/usr/bin/touch " + strPwned});
    ASSERT_EQ(added.nExit, 0) << added.strErr.toStdString();
    StartSim();
    const QStringList run{"run", "--yes", "--no-report", "--skip", "AC mains=not today", "--skip", "PE=not today",
                          "--skip", "Ethernet=not today", m_strPlan};

    const PlanCliRun unasked = Cli(run);
    EXPECT_EQ(unasked.nExit, 5);
    EXPECT_TRUE(unasked.strErr.contains("This plan runs programs and opens devices of its own to watch the EUT:\nUSB: cmd:/usr/bin/touch "
                                        + strPwned + "\n"))
        << unasked.strErr.toStdString();
    EXPECT_TRUE(unasked.strErr.endsWith("The plan's own monitors were not allowed to run; the plan is not run.\n"));
    EXPECT_FALSE(QFile::exists(strPwned));
    EXPECT_TRUE(KeptPlanRun::All(PlansPath()).empty()); // nothing ran

    const PlanCliRun allowed = Cli(run, "y\n");
    EXPECT_EQ(allowed.nExit, 0) << allowed.strErr.toStdString();
    EXPECT_TRUE(QFile::exists(strPwned));
    EXPECT_EQ(Cli(run).nExit, 0); // remembered

    // The plan changed: asked again.
    ASSERT_EQ(Cli({"plan", "add-port", m_strPlan, "--name", "CAN", "--kind", "signal", "--level", "1"}).nExit, 0);
    EXPECT_EQ(Cli(run).nExit, 5);
    EXPECT_EQ(Cli(run + QStringList{"--trust-plan-monitors", "--skip", "CAN=not today"}).nExit, 0);

    // Its runs are approved port by port, not as a plan run.
    const QString strPlanRun = KeptPlanRun::All(PlansPath()).front().Name();
    const PlanCliRun approve = Cli({"journal", "approve", strPlanRun, "--by", "Ann Smith"});
    EXPECT_EQ(approve.nExit, 5);
    EXPECT_EQ(approve.strErr, "The plan run " + strPlanRun + " is approved port by port: approve the run of each port "
                              "(journal show " + strPlanRun + " names them).\n");
}

} // namespace
