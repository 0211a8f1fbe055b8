// The execution dialog on a scripted instrument: what it shows at opening and
// while running, the step list, judgements, closing and the report question.
#include "data/CKestrixDoc.h"
#include "exec/CExecDlg.h"
#include "exec/CMonitorsDlg.h"
#include "exec/CReportFormatDlg.h"
#include "report/ReportFolder.h"
#include "run/RunGuard.h"
#include "records/EquipmentRegister.h"
#include "records/JournalFolder.h"
#include "records/People.h"
#include "report/PdfDocument.h"
#include "report/XlsxWorkbook.h"
#include "support/AccessibilityListener.h"
#include "support/CliRun.h"
#include "support/FakeRun.h"
#include "support/LargestSetting.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUser.h"
#include "support/TableText.h"
#include "ui/AltKeyFilter.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QInputDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CExecDlgTest : public testing::Test
{
protected:
    // nSteps steps of 500 V, 510 V, ... with the given test time, in a shown dialog.
    void Open(int nSteps, int nCurrent = 0, int32_t lTestTime = 60, const CExecDlg::PlanPort* pPort = nullptr)
    {
        doc.OnNewDocument(1, 0);
        doc.m_Setting.m_lTestTime = lTestTime;
        doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 500 + 10 * (nSteps - 1), 10, {}, {}};
        doc.MakeExecList();
        doc.m_nCurrentStep = nCurrent;
        pDialog = std::make_unique<CExecDlg>(doc, run.services, nullptr, CRunSequencer::Timing{5, 5, 20}, nullptr, pPort);
        pDialog->show();
        pList = pDialog->findChild<QTableView*>("stepList");
    }

    QString Text(const char* pszName) const { return pDialog->findChild<QLabel*>(pszName)->text(); }
    QStringList Times(const char* pszHours, const char* pszMinutes, const char* pszSeconds) const
    {
        return {Text(pszHours), Text(pszMinutes), Text(pszSeconds)};
    }
    QStringList TestTime() const { return Times("testHours", "testMinutes", "testSeconds"); }
    QStringList RemainingTime() const { return Times("remainingHours", "remainingMinutes", "remainingSeconds"); }
    QPushButton* Button(const char* pszName) const { return pDialog->findChild<QPushButton*>(pszName); }

    QStringList Row(int nRow) const { return RowTexts(*pList->model(), nRow); }

    bool WaitForIdle()
    {
        return QTest::qWaitFor([this] { return Button("startButton")->isEnabled() && !Button("stopButton")->isEnabled(); });
    }

    void DoubleClickRow(int nRow)
    {
        const QRect cell = pList->visualRect(pList->model()->index(nRow, 1));
        // The view takes a double-click only on the row a press went to first.
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The next report is made as the choice named: workbookChoice, pdfChoice or bothChoice.
    void ChooseReport(const char* pszChoice)
    {
        user.then([pszChoice](QDialog& dialog) {
            dialog.findChild<QRadioButton*>(pszChoice)->setChecked(true);
            dialog.accept();
            return dialog.result();
        });
    }

    // The next judgement dialog judges its step FAIL.
    void JudgeFail()
    {
        user.then([](QDialog& dialog) {
            dialog.findChild<QComboBox*>("resultCombo")->setCurrentIndex(1);
            dialog.findChild<QPushButton*>("okButton")->click();
            return dialog.result();
        });
    }

    // Closes the dialog with the Close button and waits for it to end.
    void Close()
    {
        Button("closeButton")->click();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !pDialog->isVisible(); }));
    }

    FakeRun run;
    ScriptedUser user;
    CKestrixDoc doc;
    std::unique_ptr<CExecDlg> pDialog;
    QTableView* pList = nullptr;
};

TEST_F(CExecDlgTest, OpeningShowsTheSettingAndTheTimesZeroPadded)
{
    Open(4, 1, 3725);
    EXPECT_EQ(pDialog->windowTitle(), "EXEC");
    EXPECT_EQ(Text("stepNumber"), "2");
    EXPECT_EQ(Text("stepCount"), "4");
    EXPECT_EQ(TestTime(), QStringList({"1", "02", "05"}));
    EXPECT_EQ(RemainingTime(), QStringList({"3", "06", "15"}));
    EXPECT_EQ(Text("frequencyValue"), "5.0");
    EXPECT_EQ(Text("pulseValue"), "75");
    EXPECT_EQ(Text("outputPortValue"), "CDN");
    EXPECT_EQ(Text("syncValue"), "ASYNC");
    EXPECT_EQ(Text("lineText"), "LINE OFF");
    EXPECT_FALSE(pDialog->findChild<QLabel*>("pauseText")->isVisible());
    EXPECT_FALSE(Button("stopButton")->isEnabled());
    EXPECT_FALSE(Button("lineOffButton")->isEnabled());
    EXPECT_EQ(pList->currentIndex().row(), 1);
    EXPECT_EQ(Row(1), QStringList({"Step   2", "510", "+", "------", "------", ""}));
    auto* pCombo = pDialog->findChild<QComboBox*>("resultCombo");
    EXPECT_EQ(pCombo->currentText(), "------");
    EXPECT_EQ(pCombo->count(), 3);
    QStringList accessible;
    for (const char* button : {"lineOnButton", "lineOffButton", "startButton", "stopButton"})
        accessible << Button(button)->accessibleName();
    EXPECT_EQ(accessible, QStringList({"LINE ON", "LINE OFF", "START", "STOP"}));
    Open(4, 1, 60);
    EXPECT_EQ(RemainingTime(), QStringList({"0", "03", "00"}));
}

TEST_F(CExecDlgTest, SelectingARowWhileIdleChoosesTheStepToStartFrom)
{
    Open(4, 0, 3725);
    pList->selectRow(2);
    EXPECT_EQ(doc.m_nCurrentStep, 2);
    EXPECT_EQ(Text("stepNumber"), "3");
    EXPECT_EQ(TestTime(), QStringList({"1", " 2", " 5"}));
    EXPECT_EQ(RemainingTime(), QStringList({"2", " 4", "10"}));
}

TEST_F(CExecDlgTest, ARunPassesEveryStepAndShowsItsProgress)
{
    Open(3);
    ASSERT_TRUE(WaitForIdle());
    run.instrument.SetStepPolls(10);
    user.answer(MessageService::AnswerOk);
    QTest::mouseClick(Button("startButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button("stopButton")->isEnabled(); }));
    EXPECT_FALSE(Button("setAllButton")->isEnabled());
    EXPECT_FALSE(Button("lineOnButton")->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.size() == 2; }));
    EXPECT_EQ(user.messages, QStringList({"Test starting.", "Test has been completed."}));
    EXPECT_EQ(Row(0)[4], "PASS");
    EXPECT_EQ(Row(2)[4], "PASS");
    EXPECT_EQ(pList->currentIndex().row(), 0);
}

TEST_F(CExecDlgTest, ADoubleClickJudgesAStepWithAMultiLineComment)
{
    Open(3);
    user.then([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "judgeDialog");
        EXPECT_EQ(dialog.findChild<QComboBox*>("resultCombo")->currentText(), "------");
        dialog.findChild<QComboBox*>("resultCombo")->setCurrentIndex(1);
        dialog.findChild<QPlainTextEdit*>("commentEdit")->setPlainText("reset at 2 kV\nrecovered");
        dialog.findChild<QPushButton*>("okButton")->click();
        return dialog.result();
    });
    DoubleClickRow(1);
    EXPECT_EQ(doc.m_listExecData[1].m_nResult, 1);
    EXPECT_EQ(doc.m_listExecData[1].m_strComment, "reset at 2 kV\nrecovered");
    EXPECT_EQ(Row(1)[4], "FAIL");
    EXPECT_TRUE(pDialog->Record().ResultsExist());

    // Cancel changes nothing.
    user.press("cancelButton");
    DoubleClickRow(1);
    EXPECT_EQ(doc.m_listExecData[1].m_nResult, 1);
}

TEST_F(CExecDlgTest, SetAllAndDeleteAllAskFirst)
{
    Open(3);
    doc.m_listExecData[0].m_strComment = "noted";
    pDialog->findChild<QComboBox*>("resultCombo")->setCurrentIndex(2);
    user.answer(MessageService::AnswerCancel);
    Button("setAllButton")->click();
    EXPECT_EQ(Row(2)[4], "------");
    user.answer(MessageService::AnswerOk);
    Button("setAllButton")->click();
    EXPECT_EQ(Row(2)[4], "PASS");
    user.answer(MessageService::AnswerOk);
    Button("delAllButton")->click();
    EXPECT_EQ(doc.m_listExecData[0].m_strComment, "");
    EXPECT_EQ(user.messages, QStringList({"All the test results will be rewritten.\nAre you sure?",
                                          "All the test results will be rewritten.\nAre you sure?",
                                          "All the comments will be deleted.\nAre you sure?"}));
    EXPECT_FALSE(pDialog->Record().ResultsExist()); // the buttons are no judgement of a run
}

TEST_F(CExecDlgTest, EnterAndEscapeNeverClose)
{
    Open(2);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(pDialog.get(), key);
    QTest::qWait(20);
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_TRUE(user.messages.isEmpty());
}

// The equipment list shows the three rows it is made for, not part of them.
TEST_F(CExecDlgTest, TheEquipmentUsedShowsThreeRows)
{
    Open(2);
    const auto* pEquipment = pDialog->findChild<QListWidget*>("equipmentList");
    EXPECT_EQ(pEquipment->height(), pEquipment->maximumHeight());
}

TEST_F(CExecDlgTest, CloseAsksForTheReportWhenResultsExist)
{
    Open(2);
    Close();
    EXPECT_TRUE(user.messages.isEmpty()); // nothing to report

    Open(2);
    pDialog->Record().Judge(0, RESULT_PASS, {});
    user.answer(MessageService::AnswerCancel);
    Button("closeButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !user.messages.isEmpty(); }));
    EXPECT_EQ(user.messages, QStringList({"Test Results exist.\nDo you want a test report?"}));
    EXPECT_TRUE(pDialog->isVisible());

    user.messages.clear();
    user.answer(MessageService::AnswerYes);
    ChooseReport("workbookChoice");
    Close();
    ASSERT_EQ(user.messages.size(), 2) << user.messages.join('|').toStdString();
    EXPECT_TRUE(user.messages[1].startsWith("No application could open the report.\nIt was saved as "))
        << user.messages[1].toStdString();
    const QStringList reports = QDir(ReportFolder::DefaultPath()).entryList({"*.xlsx"});
    EXPECT_EQ(reports.size(), 1);
    EXPECT_FALSE(pDialog->Record().ResultsExist());
    QDir(ReportFolder::DefaultPath()).removeRecursively();
}

// A plan's ports are reported together at the plan run's end.
TEST_F(CExecDlgTest, APortOfAPlanClosesWithoutAskingForItsReport)
{
    const CExecDlg::PlanPort port{"Ethernet", PerformanceCriteria::Criterion::None, {}};
    Open(2, 0, 60, &port);
    pDialog->Record().Judge(0, RESULT_PASS, {});
    Close();
    EXPECT_EQ(user.messages, QStringList());
}

// Waits as a message box does, in an event loop of its own, which leaves
// what was deleted later alone.
void WaitAsAMessageBox(int nMs)
{
    QEventLoop loop;
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// A report written faster than the progress shows leaves no progress behind
// the message about it.
TEST_F(CExecDlgTest, AQuickReportShowsNoProgressBehindItsMessage)
{
    Open(2);
    bool bProgressShown = false;
    MessageService::SetResponder([&bProgressShown](const QString&, MessageService::Buttons) {
        WaitAsAMessageBox(400);
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            bProgressShown = bProgressShown || (qobject_cast<QProgressDialog*>(pWidget) && pWidget->isVisible());
        return MessageService::AnswerOk;
    });
    ChooseReport("workbookChoice");
    Button("createReportButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pDialog->findChild<QProgressDialog*>("reportProgress"); }));
    EXPECT_FALSE(bProgressShown);
    QDir(ReportFolder::DefaultPath()).removeRecursively();
}

// A report slow enough to show its progress takes it away before its
// message opens, so the message has the keyboard.
TEST_F(CExecDlgTest, ASlowReportsProgressIsGoneBeforeItsMessage)
{
    doc.m_Setting = LargestSetting();
    doc.MakeExecList();
    pDialog = std::make_unique<CExecDlg>(doc, run.services, nullptr, CRunSequencer::Timing{5, 5, 20});
    pDialog->show();
    bool bProgressShown = false;
    bool bProgressBehind = true;
    MessageService::SetResponder([&](const QString&, MessageService::Buttons) {
        WaitAsAMessageBox(400);
        auto* pProgress = pDialog->findChild<QProgressDialog*>("reportProgress");
        bProgressBehind = pProgress && pProgress->isVisible();
        return MessageService::AnswerOk;
    });
    ChooseReport("workbookChoice");
    Button("createReportButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* pProgress = pDialog->findChild<QProgressDialog*>("reportProgress");
        bProgressShown = bProgressShown || (pProgress && pProgress->isVisible());
        return !pProgress;
    }, 60000));
    EXPECT_TRUE(bProgressShown);
    EXPECT_FALSE(bProgressBehind);
    QDir(ReportFolder::DefaultPath()).removeRecursively();
}

TEST_F(CExecDlgTest, CloseIsRefusedWhileATestRuns)
{
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    run.instrument.SetStepPolls(1000000);
    user.answer(MessageService::AnswerOk);
    Button("startButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button("stopButton")->isEnabled(); }));
    Button("closeButton")->click();
    // The instrument's answer, that the test runs, hands the focus to STOP.
    EXPECT_TRUE(QTest::qWaitFor([this] { return Button("stopButton")->hasFocus() || !pDialog->isActiveWindow(); }));
    EXPECT_TRUE(pDialog->isVisible());

    // Esc stops the test, then Close asks about the results of the run.
    QTest::keyClick(pDialog.get(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test is stopped."); }));
    user.answer(MessageService::AnswerNo);
    Close();
    EXPECT_EQ(user.messages.last(), "Test Results exist.\nDo you want a test report?");
}

TEST_F(CExecDlgTest, TheInstrumentIsStoppedWhenTheDialogGoesAway)
{
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    run.instrument.ClearCommands();
    pDialog.reset();
    run.link.Run([] { return true; });
    QStringList sent = run.instrument.Commands();
    sent.removeAll("QB");
    EXPECT_EQ(sent, QStringList({"CB"}));
}

// The dialog keeps the journal of its run: the operator's judgements go in
// as they are made, and closing ends it.
TEST_F(CExecDlgTest, TheJournalHoldsTheJudgementsAndEndsWhenTheDialogCloses)
{
    Open(3);
    user.then([](QDialog& dialog) {
        dialog.findChild<QComboBox*>("resultCombo")->setCurrentIndex(1);
        dialog.findChild<QPlainTextEdit*>("commentEdit")->setPlainText("flashover\nat 1 kV");
        dialog.findChild<QPushButton*>("okButton")->click();
        return dialog.result();
    });
    DoubleClickRow(2);
    pDialog->findChild<QComboBox*>("resultCombo")->setCurrentIndex(2);
    user.answer(MessageService::AnswerOk);
    Button("setAllButton")->click();
    const QString strName = pDialog->Record().Name();
    KeptRun during = run.journals.Find(strName);
    EXPECT_EQ(during.Outcome(), "running");
    user.answer(MessageService::AnswerNo);
    Close();
    pDialog.reset();

    const KeptRun after = run.journals.Find(strName);
    EXPECT_EQ(after.Outcome(), "not started");
    ASSERT_EQ(after.m_nStepCount, 3);
    EXPECT_EQ(after.m_steps.At(0).nResult, 2);
    EXPECT_EQ(after.m_steps.At(2).nResult, 2);
    EXPECT_EQ(after.m_steps.At(2).strComment, "flashover\nat 1 kV");
}

// A journal that cannot be started is a question before anything runs:
// Cancel closes the dialog without a run, OK tests without a journal.
TEST_F(CExecDlgTest, AJournalThatCannotBeStartedAsksBeforeTheRun)
{
    const QString strJournals = run.journals.Path();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strJournals).path()));
    QFile blocking(strJournals); // a file where the folder would be
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));

    for (const MessageService::Answer answer : {MessageService::AnswerCancel, MessageService::AnswerOk}) {
        SCOPED_TRACE(answer);
        user.messages.clear();
        user.answer(answer);
        Open(2);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !user.messages.isEmpty(); }));
        EXPECT_TRUE(user.messages[0].startsWith("The run journal could not be started: "));
        EXPECT_TRUE(user.messages[0].endsWith("\nDo you want to test without a journal?"));
        if (answer == MessageService::AnswerCancel) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return !pDialog->isVisible(); }));
            EXPECT_EQ(pDialog->result(), QDialog::Rejected);
            continue;
        }
        ASSERT_TRUE(WaitForIdle());
        EXPECT_TRUE(pDialog->isVisible());
        EXPECT_FALSE(pDialog->Record().HasJournal());
        Close();
    }
}

// Closing the program, SIGTERM, SIGINT or a lost display in the middle of a
// test: the test is stopped first, the journal says so, the dialog goes.
TEST_F(CExecDlgTest, TheProgramGoingAwayStopsTheTestAndClosesTheDialog)
{
    Open(3);
    ASSERT_TRUE(WaitForIdle());
    run.instrument.SetStepPolls(1000000);
    user.answer(MessageService::AnswerOk);
    Button("startButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button("stopButton")->isEnabled(); }));
    ASSERT_TRUE(run.instrument.IsRunning());

    RunGuard::StopAll("SIGTERM");
    EXPECT_FALSE(run.instrument.IsRunning()); // waited for
    EXPECT_FALSE(pDialog->isVisible());
    EXPECT_EQ(pDialog->result(), QDialog::Rejected);
    const QString strName = pDialog->Record().Name();
    pDialog.reset();
    QTest::qWait(50);
    EXPECT_FALSE(run.instrument.IsRunning()); // nothing was started again
    EXPECT_EQ(run.journals.Find(strName).Outcome(), "stopped (SIGTERM)");
}

} // namespace

namespace {

// Answers every message OK (No to a report), doing act first while the message strText is open.
void AtMessage(const QString& strText, std::function<void()> act, QStringList& messages)
{
    MessageService::SetResponder([strText, act, &messages](const QString& strShown, MessageService::Buttons buttons) {
        messages << strShown;
        if (strShown == strText)
            act();
        return buttons == MessageService::YesNoCancel ? MessageService::AnswerNo : MessageService::AnswerOk;
    });
}

// Once START is pressed the step list no longer moves the run: a row clicked
// while "Test starting." is open, or right after it, changes neither the step
// loaded nor the step judged.
TEST_F(CExecDlgTest, ARowClickedAfterStartMovesNeitherTheRunNorItsJudgement)
{
    Open(4);
    ASSERT_TRUE(WaitForIdle());
    run.instrument.SetStepPolls(3);
    run.instrument.ClearCommands();
    auto clickRow = [this](int nRow) {
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualRect(pList->model()->index(nRow, 1)).center());
    };
    AtMessage("Test starting.", [&] { clickRow(2); }, user.messages);
    Button("startButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test starting."); }));
    clickRow(3); // before the first poll
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test has been completed."); }));
    QStringList loads = run.instrument.Commands().filter(QRegularExpression("^PC"));
    ASSERT_FALSE(loads.isEmpty());
    EXPECT_EQ(loads.first(), CDiduzovIntl::StepCommands(doc.m_listExecData[0]).first()); // 500 V went out first
    for (int nRow = 0; nRow < 4; ++nRow)
        EXPECT_EQ(Row(nRow)[4], "PASS") << "step " << nRow + 1;
}

// A STOP that comes as the last step completes stops nothing: the run is
// recorded completed, its last step passed, and it starts over at step 1.
TEST_F(CExecDlgTest, StopAsTheLastStepCompletesLeavesTheRunCompleted)
{
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    run.instrument.SetStepPolls(2);
    AtMessage("Test has been completed.", [this] { Button("stopButton")->click(); }, user.messages);
    Button("startButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test has been completed."); }));
    QTest::qWait(50);
    EXPECT_FALSE(user.messages.contains("Test is stopped."));
    EXPECT_EQ(Row(1)[4], "PASS");
    EXPECT_EQ(Text("stepNumber"), "1");
    EXPECT_EQ(pList->currentIndex().row(), 0);
    const QString strName = pDialog->Record().Name();
    Close();
    pDialog.reset();
    EXPECT_EQ(run.journals.Find(strName).Outcome(), "completed");
}

} // namespace

namespace {

// A report that could not be saved leaves the results standing: Close asks again.
TEST_F(CExecDlgTest, AFailedReportLeavesTheResultsStanding)
{
    Open(2);
    pDialog->Record().Judge(1, RESULT_FAIL, "arc");
    QDir().mkpath(QFileInfo(ReportFolder::DefaultPath()).path());
    QFile blocker(ReportFolder::DefaultPath()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ChooseReport("workbookChoice");
    Button("createReportButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !user.messages.isEmpty(); }));
    EXPECT_TRUE(user.messages[0].startsWith("The report could not be saved in ")) << user.messages[0].toStdString();
    EXPECT_TRUE(pDialog->Record().ResultsExist());
    EXPECT_EQ(Row(1)[4], "FAIL");
    user.answer(MessageService::AnswerNo);
    Close();
    EXPECT_EQ(user.messages.last(), "Test Results exist.\nDo you want a test report?");
    blocker.remove();
}

// The document needs the header's mandatory fields; with them, both files
// are made, and the choice is offered again next time.
TEST_F(CExecDlgTest, TheReportIsTheDocumentTheWorkbookOrBoth)
{
    Open(2);
    pDialog->Record().Judge(0, RESULT_PASS, {});
    ChooseReport("pdfChoice");
    user.press("cancelButton"); // marks none N/A
    Button("createReportButton")->click();
    ASSERT_EQ(user.messages.size(), 1);
    // A cancel is no failure to save.
    EXPECT_EQ(user.messages[0], "No report was made: the report needs Company, Lab address, Customer, Model, Serial, "
                                "Edition, Operator: fill them in or mark them N/A with a reason.")
        << user.messages[0].toStdString();

    for (const TestPropertyField& field : kTestPropertyFields)
        run.testProperty.*field.pValue = QString("the %1").arg(QLatin1String(field.szKey));
    ChooseReport("bothChoice");
    Button("createReportButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.size() == 3; }));
    EXPECT_EQ(QDir(ReportFolder::DefaultPath()).entryList({"*.xlsx"}).size(), 1);
    EXPECT_EQ(QDir(ReportFolder::DefaultPath()).entryList({"*.pdf"}).size(), 1);
    user.then([](QDialog& dialog) {
        EXPECT_TRUE(dialog.findChild<QRadioButton*>("bothChoice")->isChecked());
        return int(QDialog::Rejected);
    });
    Button("createReportButton")->click();
    EXPECT_EQ(user.dialogs.size(), 4);
    QDir(ReportFolder::DefaultPath()).removeRecursively();
}

// A blank mandatory field is marked N/A, with a reason, from the keyboard;
// the operator of the run stands for a blank operator in the header.
// Each document issued is recorded in the run's journal, where the next
// finds the number it supersedes; it shows the test's end and how the run
// departed from its plan.
TEST_F(CExecDlgTest, TheDocumentMarksBlankFieldsNotApplicableAndIsRecordedInTheJournal)
{
    Open(2);
    for (const TestPropertyField& field : kTestPropertyFields)
        run.testProperty.*field.pValue = QString("the %1 ").arg(QLatin1String(field.szKey));
    run.testProperty.m_strCustomer.clear();
    run.testProperty.m_strOperator.clear(); // the run's own operator stands for it
    RunRecord& record = pDialog->Record();
    record.SetOperator("Ann Smith");
    record.StepStarted(0);
    record.StepEnded(0);
    record.StepStarted(1);
    record.TestEnded(1, RunRecord::TestEnd::Stopped);
    const auto issue = [this](const QString& strReason) {
        ChooseReport("pdfChoice");
        user.then([](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), "notApplicableDialog");
            auto* pOk = dialog.findChild<QPushButton*>("okButton");
            EXPECT_FALSE(pOk->isEnabled());
            QTest::keyClick(dialog.findChild<QCheckBox*>("customerNotApplicable"), Qt::Key_Space);
            EXPECT_FALSE(pOk->isEnabled()); // not without its reason
            EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>("customerReason"));
            QTest::keyClicks(dialog.findChild<QLineEdit*>("customerReason"), "internal test");
            EXPECT_TRUE(pOk->isEnabled());
            pOk->click();
            return dialog.result();
        });
        if (!strReason.isEmpty()) {
            user.then([strReason](QDialog& dialog) {
                EXPECT_EQ(dialog.objectName(), "supersedesReasonDialog");
                static_cast<QInputDialog&>(dialog).setTextValue(strReason);
                return int(QDialog::Accepted);
            });
        }
        const qsizetype nMessages = user.messages.size();
        const QDir folder(ReportFolder::DefaultPath());
        const QStringList before = folder.entryList({"*.pdf"});
        Button("createReportButton")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return user.messages.size() > nMessages; }));
        for (const QString& strName : folder.entryList({"*.pdf"})) {
            if (!before.contains(strName))
                return PdfDocument(folder.filePath(strName)).Text();
        }
        return QString();
    };
    const QString strFirst = issue({});
    const QString strEnd = record.LastTestEnd().toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    EXPECT_TRUE(strFirst.contains(QRegularExpression("Ended +" + strEnd))) << strFirst.toStdString();
    for (const QString& strExpected : {QString("Report the prefix 1"), QString("N/A: internal test"),
                                       QString("Step 2 was stopped before its end."), QString("The run ended: stopped.")})
        EXPECT_TRUE(strFirst.contains(strExpected)) << strExpected.toStdString() << "\n" << strFirst.toStdString();
    EXPECT_FALSE(strFirst.contains("Supersedes"));
    EXPECT_EQ(run.reports.nFormats, ReportJob::FORMAT_PDF);

    const QString strSecond = issue("the customer's address was wrong");
    EXPECT_TRUE(strSecond.simplified().contains("Supersedes the prefix 1 because the customer's address was wrong"))
        << strSecond.toStdString();
    QStringList issued;
    for (const RunAudit::IssuedReport& report : record.Audit().reports)
        issued << report.strNumber;
    EXPECT_EQ(issued, QStringList({"the prefix 1", "the prefix 2"}));
    EXPECT_EQ(record.Audit().reports.last().strReason, "the customer's address was wrong");
    pDialog.reset();
    const KeptRun kept = run.journals.Runs().front();
    EXPECT_EQ(kept.m_audit.reports.size(), 2);
    EXPECT_TRUE(kept.m_chain.Holds()) << kept.m_chain.Why().toStdString();
    EXPECT_FALSE(kept.m_chain.Seal().isEmpty());
    QDir(ReportFolder::DefaultPath()).removeRecursively();
}

} // namespace

namespace {

// With a criterion chosen, the judgement follows the observed class; a
// result against the rule is refused until a reason is given.
TEST_F(CExecDlgTest, TheJudgementFollowsTheRuleOfTheRequiredCriterion)
{
    Open(3);
    auto* pCriterion = pDialog->findChild<QComboBox*>("criterionCombo");
    pCriterion->setCurrentIndex(pCriterion->findText("B"));
    EXPECT_EQ(pDialog->Record().RequiredCriterion(), PerformanceCriteria::Criterion::B);
    user.then([](QDialog& dialog) {
        auto* pObserved = dialog.findChild<QComboBox*>("observedCombo");
        auto* pResult = dialog.findChild<QComboBox*>("resultCombo");
        pObserved->setCurrentIndex(3); // c
        EXPECT_EQ(pResult->currentText(), "FAIL");
        dialog.findChild<QLineEdit*>("effectEdit")->setText("EUT rebooted");
        dialog.findChild<QLineEdit*>("durationEdit")->setText("12");
        pResult->setCurrentIndex(pResult->findText("PASS"));
        dialog.findChild<QPushButton*>("okButton")->click(); // refused: no reason
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        dialog.findChild<QLineEdit*>("reasonEdit")->setText("a reboot is allowed");
        dialog.findChild<QPushButton*>("okButton")->click();
        return dialog.result();
    });
    DoubleClickRow(1);
    EXPECT_EQ(user.messages, QStringList({"A result other than the decision rule's needs a reason."}));
    const StepNotes notes = pDialog->Record().Notes().value(1);
    EXPECT_EQ(notes.nObserved, PerformanceCriteria::Observed::c);
    EXPECT_EQ(notes.strEffect, "EUT rebooted");
    EXPECT_EQ(notes.effectSeconds, 12.0);
    EXPECT_EQ(notes.strOverride, "a reboot is allowed");
    EXPECT_EQ(Row(1)[4], "PASS");

    // Set All with a class: every step observed so, judged by the rule.
    pDialog->findChild<QComboBox*>("observedCombo")->setCurrentIndex(4); // d
    EXPECT_EQ(pDialog->findChild<QComboBox*>("resultCombo")->currentText(), "FAIL");
    user.answer(MessageService::AnswerOk);
    Button("setAllButton")->click();
    for (int nRow = 0; nRow < 3; ++nRow)
        EXPECT_EQ(Row(nRow)[4], "FAIL") << nRow;
}

} // namespace

namespace {

// What a screen reader reads of a widget.
QString AccessibleName(QObject* pObject)
{
    return QAccessible::queryAccessibleInterface(pObject)->text(QAccessible::Name);
}

class ExecKeyboardTest : public CExecDlgTest
{
protected:
    // A key to whatever has the focus in the dialog.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(pDialog->focusWidget(), key, modifiers);
    }

    bool IsMarked(int nRow) const
    {
        return pList->model()->index(nRow, 0).data(Qt::AccessibleDescriptionRole) == "running step";
    }

    // Alt+S starts the run, whose first step lasts 60 polls; it returns once the step runs.
    void StartByKeys()
    {
        pDialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pDialog.get()));
        run.instrument.SetStepPolls(60);
        user.answer(MessageService::AnswerOk);
        Press(Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([this] { return pDialog->Record().StepUnderWay() == 0; }));
    }

    // Opens the judgement of the step that comes, giving it a comment.
    void JudgeNext(const QString& strComment)
    {
        user.then([strComment](QDialog& dialog) {
            EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QComboBox*>("resultCombo"));
            dialog.findChild<QPlainTextEdit*>("commentEdit")->setPlainText(strComment);
            dialog.accept();
            return dialog.result();
        });
    }
};

// Tab and Shift+Tab go through the dialog and out of the list, whichever
// row is current; only the arrow keys choose another step.
TEST_F(ExecKeyboardTest, TabLeavesTheListAndNeverMovesTheCurrentStep)
{
    Open(4);
    pList->setFocus();
    Press(Qt::Key_Down);
    EXPECT_EQ(doc.m_nCurrentStep, 1);
    int nInList = 0;
    for (int nTab = 1; nTab <= 20; ++nTab) {
        Press(Qt::Key_Tab);
        nInList += pDialog->focusWidget() == pList;
        EXPECT_EQ(doc.m_nCurrentStep, 1) << "Tab " << nTab;
    }
    EXPECT_GE(nInList, 1);
    pList->setFocus();
    Press(Qt::Key_Tab);
    EXPECT_EQ(pDialog->focusWidget(), pDialog->findChild<QComboBox*>("resultCombo"));
    Press(Qt::Key_Backtab);
    Press(Qt::Key_Backtab);
    EXPECT_NE(pDialog->focusWidget(), pList);
    EXPECT_EQ(doc.m_nCurrentStep, 1);
    EXPECT_EQ(Text("stepNumber"), "2");
}

// Tab visits the controls as the dialog shows them, top to bottom and left
// to right: the run's buttons, the steps, the results under them, the
// observations, then who ran it with what.
TEST_F(ExecKeyboardTest, TabFollowsTheLayout)
{
    Open(3);
    ASSERT_TRUE(WaitForIdle());
    const char* const layout[] = {
        "lineOnButton",    "lineOffButton", "startButton",     "stopButton",         "stepList",       "resultCombo",
        "setAllButton",    "observedCombo", "delAllButton",    "createReportButton", "criterionCombo", "judgeButton",
        "closeButton",     "observeButton", "recoveredButton", "resetButton",        "monitorsButton", "seenEdit",
        "observationList", "operatorCombo", "photosButton",    "approveButton",      "equipmentList"};
    QStringList expected;
    for (const char* pszName : layout) {
        const QWidget* pWidget = pDialog->findChild<QWidget*>(pszName);
        if (pWidget->isEnabled() && pWidget->isVisible())
            expected << pszName;
    }
    pDialog->findChild<QWidget*>(expected.first())->setFocus();
    QStringList visited = {pDialog->focusWidget()->objectName()};
    while (visited.size() <= expected.size()) {
        Press(Qt::Key_Tab);
        visited << pDialog->focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected + QStringList{expected.first()});
}

// Enter on a row and "Judge..." open the judgement of the selected step,
// on its judgement; a comment set through the accessibility interface counts.
TEST_F(ExecKeyboardTest, EnterOrJudgeOpensTheJudgementOfTheSelectedStep)
{
    Open(3);
    pList->setFocus();
    Press(Qt::Key_End);
    user.then([](QDialog& dialog) {
        // Which step, and its result, are heard at once.
        EXPECT_EQ(dialog.windowTitle(), "Judgement - Step 3");
        auto* pResult = dialog.findChild<QComboBox*>("resultCombo");
        EXPECT_EQ(pResult->accessibleDescription(), pResult->currentText());
        dialog.findChild<QPlainTextEdit*>("commentEdit")->setPlainText("by Enter");
        dialog.accept();
        return dialog.result();
    });
    Press(Qt::Key_Return);
    EXPECT_EQ(doc.m_listExecData[2].m_strComment, "by Enter");

    Press(Qt::Key_Up);
    user.then([](QDialog& dialog) {
        auto* pComment = dialog.findChild<QPlainTextEdit*>("commentEdit");
        QAccessible::queryAccessibleInterface(pComment)->editableTextInterface()->insertText(0, "read aloud\n");
        dialog.findChild<QPushButton*>("okButton")->click();
        return dialog.result();
    });
    Button("judgeButton")->click();
    EXPECT_EQ(doc.m_listExecData[1].m_strComment, "read aloud\n");
    EXPECT_EQ(user.dialogs, QStringList({"judgeDialog", "judgeDialog"}));
}

// During a run another row can be chosen (to judge while paused), but the
// step that runs stays marked and the run goes on with it; a step that runs
// cannot be judged.
TEST_F(ExecKeyboardTest, TheRunningStepStaysMarkedWhateverRowIsChosen)
{
    Open(3);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_FALSE(IsMarked(0));
    run.instrument.SetStepPolls(1000000);
    user.answer(MessageService::AnswerOk);
    QTest::mouseClick(Button("startButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button("stopButton")->isEnabled(); }));
    EXPECT_FALSE(Button("judgeButton")->isEnabled());
    pList->setFocus();
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    EXPECT_EQ(pList->currentIndex().row(), 2);
    Press(Qt::Key_Return); // a scripted user would fail on a dialog
    EXPECT_TRUE(IsMarked(0));
    EXPECT_FALSE(IsMarked(2));
    EXPECT_TRUE(pList->model()->index(0, 3).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(Text("stepNumber"), "1");
    EXPECT_EQ(doc.m_nCurrentStep, 0);

    Button("stopButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test is stopped."); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_FALSE(IsMarked(0));
    EXPECT_TRUE(Button("judgeButton")->isEnabled());
}

// Every value is read with its caption and follows what is shown.
TEST_F(ExecKeyboardTest, ScreenReadersReadTheValuesTheirLabelsAndWhatStartDoes)
{
    Open(12, 2, 3725);
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("stepNumber")), "Step No. 3 of 12");
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("stepCount")), "Number of steps 12");
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("testHours")), "TEST TIME 1 h");
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("remainingMinutes")), "REMAINING TIME 20 m");
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("frequencyValue")), "FREQUENCY 5.0 kHz");
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("burstPeriodValue")), "BURST PERIOD 300 ms");
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("syncValue")), "LINE SYNC ASYNC");
    pList->selectRow(6);
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("stepNumber")), "Step No. 7 of 12");
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("testMinutes")), "TEST TIME 2 m");

    QAccessibleInterface* pCombo = QAccessible::queryAccessibleInterface(pDialog->findChild<QComboBox*>("resultCombo"));
    const auto labels = pCombo->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Test Result");
    EXPECT_EQ(AccessibleName(Button("setAllButton")), "Set All Result");

    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(AccessibleName(Button("startButton")), "START");
    run.instrument.SetStepPolls(1000000);
    user.answer(MessageService::AnswerOk);
    QTest::mouseClick(Button("startButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button("stopButton")->isEnabled(); }));
    EXPECT_EQ(AccessibleName(Button("startButton")), "PAUSE");
    EXPECT_EQ(AccessibleName(pDialog->findChild<QLabel*>("stepNumber")), "Step No. 7 of 12");
}

// A run by keys alone: Enter and Space press neither START nor LINE ON, so
// no key held down brings on the high voltage; their own chords do.
TEST_F(ExecKeyboardTest, TheRunButtonsHaveChordsButNeverTakeEnterOrSpace)
{
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    pDialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pDialog.get()));
    for (const char* szButton : {"startButton", "lineOnButton"}) {
        Button(szButton)->setFocus();
        Press(Qt::Key_Return);
        Press(Qt::Key_Space);
    }
    run.link.Run([] { return true; }); // whatever the press sent has reached the instrument
    EXPECT_TRUE(user.messages.isEmpty());
    EXPECT_FALSE(run.instrument.IsRunning());

    run.instrument.SetStepPolls(1000000);
    user.answer(MessageService::AnswerOk);
    Press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Button("stopButton")->isEnabled(); }));
    EXPECT_EQ(user.messages, QStringList({"Test starting."}));
    Press(Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test is stopped."); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Button("startButton")->toolTip(), "START (Alt+S)");
}

// Alt with a caption's letter goes to its field, a letter nothing takes is
// never typed, and no two captions or chords share a letter.
TEST_F(ExecKeyboardTest, AltLettersGoToTheirFieldsAndAreNeverTyped)
{
    AltKeyFilter::Install();
    Open(2);
    pDialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pDialog.get()));
    auto* pOperator = pDialog->findChild<QComboBox*>("operatorCombo");
    pOperator->setFocus();
    QTest::keyClicks(pDialog->focusWidget(), "NAME");
    Press(Qt::Key_X, Qt::AltModifier);
    Press(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(pOperator->currentText(), "NAME");
    EXPECT_EQ(pDialog->focusWidget(), pDialog->findChild<QListWidget*>("equipmentList"));

    QList<QKeySequence> keys;
    for (const QLabel* pLabel : pDialog->findChildren<QLabel*>())
        keys << QKeySequence::mnemonic(pLabel->text());
    for (const QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>())
        keys << QKeySequence::mnemonic(pButton->text());
    for (const QShortcut* pShortcut : pDialog->findChildren<QShortcut*>())
        keys << pShortcut->key();
    keys.removeAll(QKeySequence());
    for (const QKeySequence& key : keys)
        EXPECT_EQ(keys.count(key), 1) << key.toString().toStdString();
}

// Alt+A adds a monitor whose editor is read with its column's name.
TEST(MonitorsDialogTest, TheEditorOfANewMonitorIsNamed)
{
    CMonitorsDlg dialog({});
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return qobject_cast<QLineEdit*>(dialog.focusWidget()); }));
    EXPECT_EQ(dialog.focusWidget()->accessibleName(), "Monitor");
}

// The choice made last has the focus, and the arrows move the check with it.
TEST(ReportFormatTest, TheArrowsMoveTheCheckFromTheChoiceMadeLast)
{
    CReportFormatDlg dialog(ReportJob::FORMAT_BOTH);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QRadioButton*>("bothChoice"));
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Up);
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Formats(), ReportJob::FORMAT_WORKBOOK);
}

// A run by keys with the keyboard on Close: the running step moves no one's
// focus, values are told only when they change, and the line, each step,
// the pause and the resume are spoken.
TEST_F(ExecKeyboardTest, ARunIsHeardWithoutMovingTheFocusOrRepeatingItself)
{
    Open(3);
    ASSERT_TRUE(WaitForIdle());
    pDialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pDialog.get()));
    Button("closeButton")->setFocus();
    AccessibilityListener heard;
    user.answer(MessageService::AnswerOk);
    Press(Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("lineText") == "LINE ON"; }));
    run.instrument.SetStepPolls(8);
    user.answer(MessageService::AnswerOk);
    Press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return pDialog->Record().StepUnderWay() == 0; }));
    Press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return pDialog->Sequencer().GetState() == RunState::Paused; }));
    QTest::qWait(60); // idle polls while paused
    Press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test has been completed."); }));
    ASSERT_TRUE(WaitForIdle());

    EXPECT_EQ(pDialog->focusWidget(), Button("closeButton"));
    EXPECT_EQ(heard.focusAway, QStringList());
    EXPECT_EQ(heard.nUnchanged, 0);
    EXPECT_EQ(heard.spoken, QStringList({"LINE ON", "Step 1 of 3 started.", "Test paused.", "Test resumed.",
                                         "Step 2 of 3 started.", "Step 3 of 3 started."}));
}

} // namespace

namespace {

// F2 records what is seen at once in the step under way, its text is typed
// while the run goes on and F3 ends it: the step's end suggests class b.
TEST_F(ExecKeyboardTest, ObservationsByKeyFillTheJudgementOfTheirStep)
{
    using PerformanceCriteria::Observed;
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    StartByKeys();
    Press(Qt::Key_F2);
    auto* pSeen = pDialog->findChild<QLineEdit*>("seenEdit");
    EXPECT_EQ(pDialog->focusWidget(), pSeen);
    QTest::keyClicks(pSeen, "display flickered");
    Press(Qt::Key_Return);
    Press(Qt::Key_F3);
    EXPECT_EQ(pDialog->findChild<QListWidget*>("observationList")->count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.size() == 2; }));
    EXPECT_EQ(user.messages.last(), "Test has been completed.");

    const StepNotes seen = pDialog->Record().Notes().value(0);
    ASSERT_EQ(seen.eut.size(), 1u);
    EXPECT_EQ(seen.eut[0].strSource, "operator");
    EXPECT_TRUE(seen.eut[0].durationSeconds.has_value());
    EXPECT_EQ(seen.nObserved, Observed::b);
    EXPECT_EQ(seen.strEffect, "display flickered");
    EXPECT_EQ(pDialog->Record().Notes().value(1).nObserved, Observed::None);

    // Enter in the empty field, after the run too, keeps the text described.
    pSeen->setFocus();
    Press(Qt::Key_Return);
    const KeptRun kept = run.journals.Find(pDialog->Record().Name());
    ASSERT_EQ(kept.m_notes.value(0).eut.size(), 1u);
    EXPECT_EQ(kept.m_notes.value(0).eut[0].strText, "display flickered");
    EXPECT_EQ(pDialog->Record().Notes().value(0).eut[0].strText, "display flickered");
}

// The criterion chosen after the run has started is a change of the run:
// every step is judged again by the rule and the journal keeps it, so the
// record and the dialog agree.
TEST_F(ExecKeyboardTest, ACriterionChosenAfterTheRunJudgesItsStepsAgain)
{
    using PerformanceCriteria::Criterion;
    using PerformanceCriteria::Observed;
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    auto* pCriterion = pDialog->findChild<QComboBox*>("criterionCombo");
    pCriterion->setFocus();
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Down); // C
    ASSERT_EQ(pDialog->Record().RequiredCriterion(), Criterion::C);
    StartByKeys();
    Press(Qt::Key_F2); // never over: class c in both steps
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test has been completed."); }));
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(pDialog->Record().Notes().value(0).nObserved, Observed::c);
    EXPECT_EQ(Row(0)[4], "PASS");

    pCriterion->setFocus();
    Press(Qt::Key_Up);
    Press(Qt::Key_Up); // A
    EXPECT_EQ(pDialog->Record().RequiredCriterion(), Criterion::A);
    EXPECT_EQ(Row(0)[4], "FAIL");
    EXPECT_EQ(Row(1)[4], "FAIL");
    const KeptRun kept = run.journals.Find(pDialog->Record().Name());
    EXPECT_EQ(kept.m_criterion, Criterion::A);
    EXPECT_EQ(kept.m_steps.At(0).nResult, RESULT_FAIL);
    EXPECT_EQ(kept.m_steps.At(1).nResult, RESULT_FAIL);
}

// A value out of range, as a hand-made file may hold, never reaches the instrument.
TEST_F(CExecDlgTest, ASettingOutOfRangeIsRefusedAtStart)
{
    Open(2);
    doc.m_Setting.m_ulPola = 4;
    ASSERT_TRUE(WaitForIdle());
    QTest::mouseClick(Button("startButton"), Qt::LeftButton);
    EXPECT_EQ(user.messages, QStringList({"The setting cannot be run: the polarity (bits 4) is none of +, - and +/-."}));
    run.link.Run([] { return true; }); // whatever the press sent has reached the instrument
    EXPECT_FALSE(run.instrument.IsRunning());
    EXPECT_FALSE(pDialog->Record().AnyStarted());
}

} // namespace

namespace {

// The written texts of every sheet of a workbook, by sheet.
QMap<QString, QMap<QString, QString>> WorkbookTexts(const QString& strPath)
{
    const XlsxWorkbook workbook(strPath);
    QMap<QString, QMap<QString, QString>> sheets;
    for (const QString& strSheet : workbook.SheetNames())
        sheets.insert(strSheet, workbook.SheetTexts(strSheet));
    return sheets;
}

// A document's written lines, spaces evened out, with its number, the one
// it supersedes, the program and the issue date made alike: only those may
// differ between two issues of one run.
QStringList DocumentLines(const QString& strPath, const QString& strPrefix)
{
    QString strText = PdfDocument(strPath).Text();
    strText.replace(QRegularExpression(QRegularExpression::escape(strPrefix) + "\\d+"), "NUMBER");
    strText.replace(QRegularExpression("KESTRIX (test|\\d[\\d.]*)"), "PROGRAM");
    strText.replace(QRegularExpression("Issue date +\\S+ \\S+"), "Issue date");
    QStringList lines;
    for (const QString& strLine : strText.split('\n')) {
        if (!strLine.trimmed().isEmpty() && !strLine.contains("Supersedes"))
            lines << strLine.simplified();
    }
    return lines;
}

// The program's own workbook and document of a run made through the dialog
// (a criterion, an observation, a judgement, an approval, then the
// criterion amended) equal what kestrix-cli report --journal makes of it.
TEST_F(ExecKeyboardTest, TheProgramsReportIsTheReportOfTheRecord)
{
    QString strError;
    People people;
    ASSERT_TRUE(people.Add("Ann Smith", {}, strError) && people.Add("Bob Jones", {}, strError));
    ASSERT_TRUE(people.Save(strError)) << strError.toStdString();
    for (const TestPropertyField& field : kTestPropertyFields)
        run.testProperty.*field.pValue = QString("the %1 ").arg(QLatin1String(field.szKey));
    run.testProperty.m_strOperator = "Ann Smith";
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    pDialog->findChild<QComboBox*>("operatorCombo")->setCurrentText("Ann Smith");
    auto* pCriterion = pDialog->findChild<QComboBox*>("criterionCombo");
    pCriterion->setFocus();
    Press(Qt::Key_Down);
    Press(Qt::Key_Down); // B
    StartByKeys();
    Press(Qt::Key_F2); // still going at the step's end: "c", FAIL under B
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.contains("Test has been completed."); }));
    ASSERT_TRUE(WaitForIdle());
    pList->setFocus();
    Press(Qt::Key_Down);
    JudgeNext("display flickered");
    Press(Qt::Key_Return);

    user.then([](QDialog& dialog) {
        dialog.findChild<QComboBox*>("byCombo")->setCurrentText("Bob Jones");
        dialog.accept();
        return dialog.result();
    });
    user.answer(MessageService::AnswerOk);
    Button("approveButton")->click();
    user.then([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "amendDialog");
        QTest::keyClicks(dialog.findChild<QLineEdit*>("reasonEdit"), "the product standard asks C");
        dialog.accept();
        return dialog.result();
    });
    pCriterion->setFocus();
    Press(Qt::Key_Down); // C
    ASSERT_EQ(Row(0)[4], "PASS");

    QDir folder(ReportFolder::DefaultPath());
    folder.removeRecursively();
    ChooseReport("bothChoice");
    const qsizetype nMessages = user.messages.size();
    Button("createReportButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.messages.size() > nMessages; }));
    const QString strWorkbook = folder.filePath(folder.entryList({"*.xlsx"}).value(0));
    const QString strDocument = folder.filePath(folder.entryList({"*.pdf"}).value(0));

    const QString strJournal = run.journals.Path() + "/" + pDialog->Record().Name() + ".journal";
    pDialog.reset(); // lets its journal go
    const QTemporaryDir dir;
    const QString strOut = dir.filePath("kept.xlsx");
    const QString strPdf = dir.filePath("kept.pdf");
    const CliRun kept = Cli({"report", "--journal", strJournal, "--out", strOut, "--pdf", strPdf});
    ASSERT_EQ(kept.nExit, 0) << kept.strErr.toStdString();
    EXPECT_EQ(WorkbookTexts(strOut), WorkbookTexts(strWorkbook));
    const QStringList lines = DocumentLines(strDocument, run.testProperty.m_strReportPrefix);
    EXPECT_TRUE(lines.contains("Deviations")) << lines.join('\n').toStdString();
    EXPECT_EQ(DocumentLines(strPdf, run.testProperty.m_strReportPrefix), lines);

    folder.removeRecursively();
    QFile::remove(People::FilePath());
}

// A monitor that cannot start keeps the high voltage off, told with its reason.
TEST_F(CExecDlgTest, AMonitorThatCannotStartRefusesTheStart)
{
    QString strError;
    run.monitors.setups = {*MonitorSetup::Parse("cmd:/nonexistent/eut-check", strError)};
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    Button("startButton")->click();
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_TRUE(user.messages[0].startsWith("The monitor cmd:/nonexistent/eut-check cannot start: "))
        << user.messages[0].toStdString();
    run.link.Run([] { return true; }); // whatever the press sent has reached the instrument
    EXPECT_FALSE(run.instrument.IsRunning());
}

// "Photos..." keeps pictures of the set-up with the run; a file that is no
// picture is told and not kept.
TEST_F(CExecDlgTest, PhotosOfTheSetUpAreKeptWithTheRun)
{
    const QTemporaryDir dir;
    const QString strPng = dir.filePath("bench.png");
    const QString strText = dir.filePath("notes.txt");
    for (const auto& [strPath, bytes] : {std::pair{strPng, QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==")},
                                         std::pair{strText, QByteArray("not a picture")}}) {
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    for (const QString& strPath : {strPng, strText}) {
        user.then([strPath](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), "photosDialog");
            static_cast<QFileDialog&>(dialog).selectFile(strPath);
            return int(QDialog::Accepted);
        });
        Button("photosButton")->click();
    }
    const QList<SetUpPhoto>& photos = pDialog->Record().Audit().photos;
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos[0].strCaption, "bench");
    EXPECT_TRUE(QFile::exists(pDialog->Record().PhotoFolder() + "/" + photos[0].strFile));
    EXPECT_TRUE(user.messages.last().contains("notes.txt is not a JPEG or PNG picture")) << user.messages.last().toStdString();
}

// Who performs, with what, who amends and who approves: the operator and
// the equipment are recorded at START, overdue equipment is asked about,
// Approve Run ends the run, and only then a change asks who and why.
TEST_F(CExecDlgTest, TheRunIsPerformedAmendedAndApprovedByPeopleOfTheList)
{
    QString strError;
    People people;
    ASSERT_TRUE(people.Add("Ann Smith", {}, strError) && people.Add("Bob Jones", {}, strError));
    ASSERT_TRUE(people.Save(strError)) << strError.toStdString();
    EquipmentRegister reg;
    ASSERT_TRUE(reg.Add({"clamp", "KCC 1", "C-17", QDate::currentDate().addDays(-1)}, strError));
    ASSERT_TRUE(reg.Save(strError));

    Open(2);
    ASSERT_TRUE(WaitForIdle());
    pDialog->findChild<QComboBox*>("operatorCombo")->setCurrentText("Ann Smith");
    auto* pEquipment = pDialog->findChild<QListWidget*>("equipmentList");
    ASSERT_EQ(pEquipment->count(), 1);
    pEquipment->item(0)->setCheckState(Qt::Checked);
    user.answer(MessageService::AnswerNo); // not with overdue equipment
    QTest::mouseClick(Button("startButton"), Qt::LeftButton);
    EXPECT_TRUE(user.messages.last().startsWith("This equipment is past its calibration due date:"));
    EXPECT_FALSE(pDialog->Record().AnyStarted());

    run.instrument.SetStepPolls(2);
    user.answer(MessageService::AnswerYes);
    user.answer(MessageService::AnswerOk);
    QTest::mouseClick(Button("startButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return user.messages.size() == 4; })); // through "Test has been completed."
    ASSERT_TRUE(WaitForIdle());

    // Until the run is released, a judgement is the operator's and asks no reason.
    JudgeFail();
    DoubleClickRow(0);
    EXPECT_EQ(Row(0)[4], "FAIL");
    EXPECT_EQ(user.dialogs.last(), "judgeDialog");

    ASSERT_TRUE(Button("approveButton")->isEnabled());
    user.then([](QDialog& dialog) {
        auto* pBy = dialog.findChild<QComboBox*>("byCombo");
        EXPECT_EQ(pBy->findText("Ann Smith"), -1); // not the operator
        pBy->setCurrentText("Bob Jones");
        dialog.accept();
        return dialog.result();
    });
    user.answer(MessageService::AnswerOk);
    Button("approveButton")->click();
    EXPECT_TRUE(user.messages.last().startsWith("The run is approved by Bob Jones.")) << user.messages.last().toStdString();
    EXPECT_FALSE(Button("startButton")->isEnabled());

    // Released: a change is an amendment, with who and why.
    JudgeFail();
    user.then([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "amendDialog");
        EXPECT_EQ(dialog.findChild<QComboBox*>("byCombo")->currentText(), "Ann Smith");
        dialog.findChild<QLineEdit*>("reasonEdit")->setText("seen on the video");
        dialog.accept();
        return dialog.result();
    });
    DoubleClickRow(1);
    EXPECT_EQ(Row(1)[4], "FAIL");

    const KeptRun kept = run.journals.Find(pDialog->Record().Name());
    EXPECT_EQ(kept.m_audit.performer.strName, "Ann Smith");
    ASSERT_EQ(kept.m_audit.equipment.size(), 1);
    EXPECT_EQ(kept.m_audit.equipment.front().strSerial, "C-17");
    ASSERT_EQ(kept.m_audit.amendments.size(), 1);
    EXPECT_EQ(kept.m_audit.amendments.front().strReason, "seen on the video");
    EXPECT_EQ(kept.m_audit.ApprovalText(), "approval void: amended after approval");
    EXPECT_EQ(kept.m_steps.At(0).nResult, RESULT_FAIL);
    EXPECT_TRUE(kept.m_chain.Holds());
    EXPECT_EQ(kept.m_chain.Seal(), pDialog->Record().Seal());

    // The registers go with the test: other tests of this process start without them.
    EquipmentRegister::KeepChosen({});
    QFile::remove(People::FilePath());
    QFile::remove(EquipmentRegister::FilePath());
}

} // namespace
