// The plan window as a new user builds a plan in it: ports added from the
// presets, edited into a deviation, ordered and refused; and the plan run's
// coupling questions, with a port skipped for a reason and the run ended;
// the report document offered at its end.
#include "records/PlanJournal.h"
#include "report/PdfDocument.h"
#include "report/ReportFolder.h"
#include "setup/CPlanPortDlg.h"
#include "setup/CPlanView.h"
#include "setup/PlanRunner.h"
#include "support/AccessibilityListener.h"
#include "support/FakeRun.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CPlanViewTest : public testing::Test
{
protected:
    CPlanViewTest()
    {
        TestPlan plan;
        plan.m_ulMachineType = 17;
        plan.m_nCriterion = PerformanceCriteria::Criterion::B;
        pView = std::make_unique<CPlanView>(std::move(plan), QString(), run.services);
        pView->show();
    }

    // The next port dialog gets this name, kind and level, then OK.
    void ScriptPort(const QString& strName, int nKind, int nLevel, const QString& strKiloVolts = {})
    {
        user.then([=](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("portName")->setText(strName);
            dialog.findChild<QComboBox*>("portKind")->setCurrentIndex(nKind);
            dialog.findChild<QComboBox*>("portLevel")->setCurrentIndex(nLevel);
            if (!strKiloVolts.isEmpty())
                dialog.findChild<QLineEdit*>("portKiloVolts")->setText(strKiloVolts);
            dialog.accept();
            return dialog.result();
        });
    }

    void Click(const char* szButton) { pView->findChild<QPushButton*>(szButton)->click(); }

    // The next port is run to its end by this operator, then closed.
    void ScriptRunBy(const QString& strOperator)
    {
        user.answer(MessageService::AnswerOk); // the port's coupling
        user.then([this, strOperator](QDialog& dialog) {
            dialog.findChild<QComboBox*>("operatorCombo")->setCurrentText(strOperator);
            EXPECT_TRUE(QTest::qWaitFor([&dialog] {
                return dialog.findChild<QPushButton*>("startButton")->isEnabled()
                    && !dialog.findChild<QPushButton*>("stopButton")->isEnabled();
            }));
            user.answer(MessageService::AnswerOk); // test starting
            user.answer(MessageService::AnswerOk); // test completed
            const qsizetype nCompleted = user.messages.count("Test has been completed.");
            dialog.findChild<QPushButton*>("startButton")->click();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return user.messages.count("Test has been completed.") > nCompleted; }, 20000))
                << user.messages.join("\n").toStdString();
            dialog.reject(); // the plan run's report comes at its end
            return dialog.result();
        });
    }

    QStringList Row(int nRow) const
    {
        const QTableWidget* pPorts = pView->findChild<QTableWidget*>("planPorts");
        QStringList texts;
        for (int nColumn = 0; nColumn < pPorts->columnCount(); ++nColumn)
            texts << pPorts->item(nRow, nColumn)->text();
        return texts;
    }

    FakeRun run;
    ScriptedUser user;
    std::unique_ptr<CPlanView> pView;
};

TEST_F(CPlanViewTest, PortsComeFromThePresetsAndShowTheirDeviations)
{
    ScriptPort("AC mains", 0, 2);
    Click("addPort");
    ScriptPort("Ethernet", 3, 1);
    Click("addPort");
    EXPECT_EQ(Row(0), (QStringList{"AC mains", "AC power", "cdn:L1,N,PE", "3", "2", "5.0", "+/-", "60", "B", "none",
                                   "2"}));
    EXPECT_EQ(Row(1), (QStringList{"Ethernet", "signal/control", "clamp", "2", "0.5", "5.0", "+/-", "60", "B", "none",
                                   "2"}));
    EXPECT_EQ(pView->findChild<QLabel*>("planTotals")->text(), "2 ports, 4 steps, test time 0:04:00");
    EXPECT_EQ(pView->Title(), "Plan Untitled plan *");

    // Edited away from the preset; moved first.
    ScriptPort("Ethernet", 3, 1, "0.6");
    Click("editPort");
    EXPECT_EQ(Row(1)[9], "voltage 0.6 kV (preset 0.5 kV)");
    Click("movePortUp");
    EXPECT_EQ(Row(0)[0], "Ethernet");
    EXPECT_EQ(pView->Plan().m_ports[0].m_setting.m_valVolt.m_lValue, 600);

    // A second port of the same name, and a voltage beyond the instrument, are refused with the reason.
    user.then([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("portName")->setText("AC mains");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        dialog.findChild<QLineEdit*>("portName")->setText("DC in");
        dialog.findChild<QComboBox*>("portLevel")->setCurrentIndex(4);
        dialog.findChild<QLineEdit*>("portKiloVolts")->setText("5");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        dialog.findChild<QLineEdit*>("portKiloVolts")->setText("1");
        dialog.findChild<QPlainTextEdit*>("portMonitors")->setPlainText("tcp:192.0.2.7:502\nping eut");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // Its own monitors, one a line, in place of the program's.
        dialog.findChild<QPlainTextEdit*>("portMonitors")->setPlainText("tcp:192.0.2.7:502\n\ncmd:ping -c 1 eut\n");
        dialog.accept();
        return dialog.result();
    });
    Click("addPort");
    ASSERT_EQ(user.messages.size(), 3);
    EXPECT_EQ(user.messages.mid(0, 2), (QStringList{
                                           "The port cannot be taken: the plan has a port \"AC mains\" already.",
                                           "The port cannot be taken: the voltage 5000 V is outside the instrument's "
                                           "range 200 V to 4800 V.",
                                       }));
    EXPECT_TRUE(user.messages[2].startsWith("The monitor ping eut does not read: ")) << user.messages[2].toStdString();
    ASSERT_EQ(pView->Plan().m_ports.size(), 3u);
    EXPECT_EQ(pView->Plan().m_ports[2].m_monitors, (QStringList{"tcp:192.0.2.7:502", "cmd:ping -c 1 eut"}));
    Click("removePort");
    EXPECT_EQ(pView->Plan().m_ports.size(), 2u);
    Click("removePort");
    EXPECT_EQ(pView->Plan().m_ports.size(), 1u);
}

TEST_F(CPlanViewTest, ACouplingNotConfirmedSkipsThePortWithAReasonOrEndsThePlanRun)
{
    TestPlan plan;
    plan.m_ulMachineType = 17;
    plan.m_ports.push_back(plan.MakePort("Ethernet", BurstPresets::PortKind::Signal, BurstPresets::Level::L2,
                                         BurstPresets::Frequency::kHz5));
    plan.m_ports.push_back(plan.MakePort("PE", BurstPresets::PortKind::ProtectiveEarth, BurstPresets::Level::L3,
                                         BurstPresets::Frequency::kHz5));
    user.answer(MessageService::AnswerCancel); // the clamp to Ethernet
    user.answer(MessageService::AnswerYes);    // skip it
    user.then([](QDialog& dialog) {
        static_cast<QInputDialog&>(dialog).setTextValue("No Ethernet on this variant");
        dialog.accept();
        return dialog.result();
    });
    user.answer(MessageService::AnswerCancel); // PE
    user.answer(MessageService::AnswerNo);     // end the plan run
    PlanRunner(plan, run.dataHome.filePath("gateway.ksp"), run.services, pView.get()).Run();
    EXPECT_EQ(user.messages.value(0), "Connect the capacitive clamp to 'Ethernet', then press OK");
    EXPECT_EQ(user.messages.value(2), "Connect 'PE' to the coupling network on PE, then press OK");
    EXPECT_EQ(user.messages.size(), 4);
    EXPECT_EQ(user.dialogs, QStringList{"skipReasonDialog"});

    const QString strFolder = PlanJournal::FolderIn(run.journals.Path());
    const QStringList journals = QDir(strFolder).entryList(QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    const std::optional<KeptPlanRun> progress = KeptPlanRun::Read(QDir(strFolder).filePath(journals[0]));
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->m_bEnded);
    EXPECT_EQ(progress->m_nNextPort, 1); // Ethernet skipped, PE never started
    EXPECT_TRUE(progress->PortRuns().isEmpty());
    QFile file(QDir(strFolder).filePath(journals[0]));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("\"reason\":\"No Ethernet on this variant\"")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("\"how\":\"stopped at port 2\""));
}

// Add Port by keys: the focus stays on the button and is told nowhere else.
TEST_F(CPlanViewTest, AnAddedPortTakesNoOnesFocus)
{
    pView->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pView.get()));
    auto* pAdd = pView->findChild<QPushButton*>("addPort");
    pAdd->setFocus();
    AccessibilityListener heard;
    for (const char* szName : {"AC mains", "Ethernet"}) {
        ScriptPort(szName, 0, 2);
        QTest::keyClick(pAdd, Qt::Key_Space);
    }
    EXPECT_EQ(pView->findChild<QTableWidget*>("planPorts")->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), pAdd);
    EXPECT_EQ(heard.focusAway, QStringList());
}

// An empty reason is no reason: Enter and OK wait for one, and the plan run
// goes on with the next port.
TEST_F(CPlanViewTest, ASkippedPortWaitsForItsReason)
{
    TestPlan plan;
    plan.m_ulMachineType = 17;
    for (const char* szName : {"Ethernet", "USB"})
        plan.m_ports.push_back(plan.MakePort(szName, BurstPresets::PortKind::Signal, BurstPresets::Level::L2,
                                             BurstPresets::Frequency::kHz5));
    user.answer(MessageService::AnswerCancel); // the clamp to Ethernet
    user.answer(MessageService::AnswerYes);    // skip it
    user.then([](QDialog& dialog) {
        dialog.show();
        QWidget* pEdit = dialog.findChild<QLineEdit*>();
        QTest::keyClicks(pEdit, "  ");
        QTest::keyClick(pEdit, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
        QTest::keyClicks(pEdit, "no port");
        QTest::keyClick(pEdit, Qt::Key_Return);
        return dialog.result();
    });
    user.answer(MessageService::AnswerCancel); // USB
    user.answer(MessageService::AnswerNo);     // end the plan run
    PlanRunner(plan, run.dataHome.filePath("gateway.ksp"), run.services, pView.get()).Run();
    EXPECT_EQ(user.messages.value(2), "Connect the capacitive clamp to 'USB', then press OK");
    EXPECT_EQ(user.dialogs, QStringList{"skipReasonDialog"});
}

// A plan's own programs run only once allowed: No runs nothing, Yes is
// remembered for the plan as it is, a change asks again.
TEST_F(CPlanViewTest, APlansOwnProgramsRunOnlyOnceAllowed)
{
    TestPlan plan;
    plan.m_ulMachineType = 17;
    plan.m_ports.push_back(plan.MakePort("USB", BurstPresets::PortKind::Signal, BurstPresets::Level::L1,
                                         BurstPresets::Frequency::kHz5));
    plan.m_ports[0].m_monitors = QStringList{"tcp:192.0.2.7:502", "cmd:/usr/bin/touch /tmp/never"};
    const QString strPath = run.dataHome.filePath("received.ksp");
    const QString strQuestion = "This plan runs programs and opens devices of its own to watch the EUT:\n"
                                "USB: cmd:/usr/bin/touch /tmp/never\nRun them? Allow them only for a plan from a "
                                "source you trust.";

    user.answer(MessageService::AnswerNo);
    PlanRunner(plan, strPath, run.services, pView.get()).Run();
    EXPECT_EQ(user.messages, QStringList{strQuestion});
    EXPECT_TRUE(QDir(PlanJournal::FolderIn(run.journals.Path())).entryList(QDir::Files).isEmpty());

    user.answer(MessageService::AnswerYes);
    user.answer(MessageService::AnswerCancel); // the clamp to USB
    user.answer(MessageService::AnswerNo);     // end the plan run
    PlanRunner(plan, strPath, run.services, pView.get()).Run();
    user.answer(MessageService::AnswerCancel);
    user.answer(MessageService::AnswerNo);
    PlanRunner(plan, strPath, run.services, pView.get()).Run(); // not asked again
    EXPECT_EQ(user.messages.count(strQuestion), 2);
    EXPECT_EQ(user.messages.size(), 6);

    plan.m_ports[0].m_strNotes = "changed";
    user.answer(MessageService::AnswerNo);
    PlanRunner(plan, strPath, run.services, pView.get()).Run();
    EXPECT_EQ(user.messages.last(), strQuestion);
}

// A port whose dialog is closed before its test still has a run: the
// document offered at the end sums up every port, the one that ran "not
// run" yet, the one never reached "not run". A blank mandatory field is
// marked N/A with its reason there, as for a run's document.
TEST_F(CPlanViewTest, TheDocumentOfAPlanRunIsOfferedAtItsEnd)
{
    for (const TestPropertyField& field : kTestPropertyFields)
        run.testProperty.*field.pValue = QString("the %1").arg(QLatin1String(field.szKey));
    run.testProperty.m_strCustomer.clear();
    TestPlan plan;
    plan.m_ulMachineType = 17;
    for (const auto& [szName, nKind] : {std::pair{"Ethernet", BurstPresets::PortKind::Signal},
                                        std::pair{"PE", BurstPresets::PortKind::ProtectiveEarth}})
        plan.m_ports.push_back(plan.MakePort(szName, nKind, BurstPresets::Level::L2, BurstPresets::Frequency::kHz5));
    user.answer(MessageService::AnswerOk); // the clamp to Ethernet
    user.then([](QDialog&) { return int(QDialog::Rejected); }); // closed before START
    user.answer(MessageService::AnswerNo); // no next port
    user.then([](QDialog& dialog) {
        dialog.findChild<QRadioButton*>("bothChoice")->setChecked(true);
        dialog.accept();
        return dialog.result();
    });
    const auto workbooks = [] { return QDir(ReportFolder::DefaultPath()).entryList({"*.xlsx"}); };
    const QStringList before = workbooks();
    user.then([&](QDialog& dialog) {
        // Nothing is written while the fields are asked for.
        EXPECT_EQ(workbooks(), before);
        dialog.findChild<QCheckBox*>("customerNotApplicable")->setChecked(true);
        dialog.findChild<QLineEdit*>("customerReason")->setText("in-house development");
        dialog.findChild<QPushButton*>("okButton")->click();
        return dialog.result();
    });
    PlanRunner(plan, run.dataHome.filePath("gateway.ksp"), run.services, pView.get()).Run();
    EXPECT_EQ(user.dialogs, (QStringList{"execDialog", "reportFormatDialog", "notApplicableDialog"}));
    const QStringList saved = user.messages.last().split('\n');
    ASSERT_EQ(saved.size(), 2) << user.messages.join("\n").toStdString();
    EXPECT_TRUE(saved[0].startsWith("The workbook of the plan run is saved as ")) << saved[0].toStdString();
    ASSERT_TRUE(saved[1].startsWith("The report document of the plan run is saved as ")) << saved[1].toStdString();
    const QString strPdf = saved[1].section(" saved as ", 1).chopped(1);
    const QString strText = PdfDocument(strPdf).Text().simplified();
    EXPECT_TRUE(strText.contains("Ethernet clamp 2 (0.5 kV) none ------")) << strText.toStdString();
    EXPECT_TRUE(strText.contains("PE cdn:PE 2 (1 kV) none not run"));
    EXPECT_TRUE(strText.contains("Port 1: Ethernet"));
    EXPECT_FALSE(strText.contains("Port 2: PE"));
    EXPECT_TRUE(strText.contains("N/A: in-house development"));
    // Its number is recorded in the plan run's journal.
    const std::vector<KeptPlanRun> runs = KeptPlanRun::All(PlanJournal::FolderIn(run.journals.Path()));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].m_strLastReportNumber.isEmpty());
    EXPECT_TRUE(strText.contains("Report " + runs[0].m_strLastReportNumber));
}

// A plan run that went through its ports is not "completed" when ports of
// it did not complete: the operator went on from one, the last one closed.
// Closing a port with results asks for no report of the port.
TEST_F(CPlanViewTest, APlanRunWhosePortsDidNotCompleteDoesNotEndCompleted)
{
    TestPlan plan;
    plan.m_ulMachineType = 17;
    for (const auto& [szName, nKind] : {std::pair{"Ethernet", BurstPresets::PortKind::Signal},
                                        std::pair{"PE", BurstPresets::PortKind::ProtectiveEarth}})
        plan.m_ports.push_back(plan.MakePort(szName, nKind, BurstPresets::Level::L2, BurstPresets::Frequency::kHz5));
    const auto closedBeforeStart = [](QDialog&) { return int(QDialog::Rejected); };
    user.answer(MessageService::AnswerOk); // the clamp to Ethernet
    user.then(closedBeforeStart);
    user.answer(MessageService::AnswerYes); // go on with the next port
    user.answer(MessageService::AnswerOk);  // PE
    user.then(closedBeforeStart);
    user.then([](QDialog& dialog) { // no report
        dialog.reject();
        return dialog.result();
    });
    PlanRunner(plan, run.dataHome.filePath("gateway.ksp"), run.services, pView.get()).Run();
    EXPECT_EQ(user.dialogs, (QStringList{"execDialog", "execDialog", "reportFormatDialog"}));

    const std::vector<KeptPlanRun> runs = KeptPlanRun::All(PlanJournal::FolderIn(run.journals.Path()));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Outcome(), "ended; ports 1, 2 did not complete");
}

// The operator who ran a port is the next port's to begin with; the EUT
// the plan names is the one its runs record.
TEST_F(CPlanViewTest, TheNextPortBeginsWithTheOperatorOfThePortBefore)
{
    TestPlan plan;
    plan.m_ulMachineType = 1; // the instrument's
    plan.m_strEutModel = "R7";
    plan.m_strEutSerial = "SN-1042";
    for (const auto& [szName, nKind] : {std::pair{"AC mains", BurstPresets::PortKind::AcPower},
                                        std::pair{"PE", BurstPresets::PortKind::ProtectiveEarth}})
        plan.m_ports.push_back(plan.MakePort(szName, nKind, BurstPresets::Level::L2, BurstPresets::Frequency::kHz5));
    ScriptRunBy("Ann Smith");
    user.answer(MessageService::AnswerOk); // the coupling of PE
    QString strOperator;
    user.then([&](QDialog& dialog) {
        EXPECT_FALSE(user.messages.contains("Test Results exist.\nDo you want a test report?"));
        strOperator = dialog.findChild<QComboBox*>("operatorCombo")->currentText();
        dialog.reject();
        return dialog.result();
    });
    user.then([](QDialog&) { return int(QDialog::Rejected); }); // no report of the plan run
    PlanRunner(plan, run.dataHome.filePath("mains.ksp"), run.services, pView.get()).Run();
    EXPECT_EQ(strOperator, "Ann Smith") << user.messages.join("\n").toStdString();
    const std::vector<KeptRun> runs = run.journals.Runs();
    ASSERT_EQ(runs.size(), 2u);
    for (const KeptRun& port : runs)
        EXPECT_EQ(port.m_header.m_strModel + " " + port.m_header.m_strSerial, "R7 SN-1042");
}

// The plan's document takes the operators who ran its ports: it does not
// ask for an operator of its own, and each port's section names its own.
TEST_F(CPlanViewTest, ThePlansDocumentIsPerformedByTheOperatorsOfItsPorts)
{
    for (const TestPropertyField& field : kTestPropertyFields)
        run.testProperty.*field.pValue = QString("the %1").arg(QLatin1String(field.szKey));
    run.testProperty.m_strOperator.clear();
    TestPlan plan;
    plan.m_ulMachineType = 1; // the instrument's
    for (const char* szName : {"AC mains", "DC mains"})
        plan.m_ports.push_back(plan.MakePort(szName, BurstPresets::PortKind::AcPower, BurstPresets::Level::L2,
                                             BurstPresets::Frequency::kHz5));
    ScriptRunBy("Ann Smith");
    ScriptRunBy("Bob Jones");
    user.then([](QDialog& dialog) {
        dialog.findChild<QRadioButton*>("pdfChoice")->setChecked(true);
        dialog.accept();
        return dialog.result();
    });
    PlanRunner(plan, run.dataHome.filePath("mains.ksp"), run.services, pView.get()).Run();
    EXPECT_EQ(user.dialogs, (QStringList{"execDialog", "execDialog", "reportFormatDialog"}));
    const QString strSaved = user.messages.last();
    ASSERT_TRUE(strSaved.startsWith("The report document of the plan run is saved as ")) << strSaved.toStdString();
    const QString strText = PdfDocument(strSaved.section(" saved as ", 1).chopped(1)).Text().simplified();
    for (const char* szSection :
         {"Port 1: AC mains.* Performed by Ann Smith", "Port 2: DC mains.* Performed by Bob Jones"})
        EXPECT_TRUE(strText.contains(QRegularExpression(szSection))) << szSection;
}

} // namespace
