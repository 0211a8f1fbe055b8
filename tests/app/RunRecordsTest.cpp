// Test records as a lab keeps them: a run killed in the middle is offered
// for restoring when its file is opened again, only for the same bytes, and
// the report header is kept from one start of the program to the next.
#include "app/CChildFrame.h"
#include "app/CKestrixApp.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/DocumentWindows.h"
#include "app/InstanceLock.h"
#include "app/OpenDocument.h"
#include "app/ProgramSettings.h"
#include "app/IniFile.h"
#include "app/MonitorSettings.h"
#include "app/ReportHeaderSettings.h"
#include "app/ReportSettings.h"
#include "records/CTestProperty.h"
#include "report/PdfReportInput.h"
#include "exec/CExecDlg.h"
#include "records/JournalFolder.h"
#include "support/AppStart.h"
#include "support/FakeRun.h"
#include "support/FileEdit.h"
#include "support/JournalDriver.h"
#include "support/ProcessFileSizeLimit.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUser.h"
#include "support/SimFixture.h"
#include "support/SimProcess.h"
#include "support/TableText.h"
#include "support/UserProfile.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QLockFile>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RunRecordsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseFreshUserProfile();
        frame.resize(1000, 800);
        frame.show();
        JournalDriver::SaveSetting(SettingFile());
    }

    QString SettingFile() const { return dir.filePath("eight.ksx"); }

    // A run of the setting file, killed outright once three steps have ended.
    void KilledRun()
    {
        SimProcess sim({"--model", "1", "--time-scale", "20"});
        JournalDriver driver(SettingFile(), run.dataHome.path(), sim.devicePath());
        ASSERT_TRUE(driver.WaitForStepEnded(3));
        driver.process().kill();
        ASSERT_TRUE(driver.process().waitForFinished(10000));
    }

    std::vector<KeptRun> Runs() const { return run.journals.Runs(); }

    // Presses "Test..." of the document's window; inspect sees the execution dialog.
    void PressTest(OpenDocument& document, std::function<void(CExecDlg&)> inspect)
    {
        user.then([inspect](QDialog& dialog) {
            inspect(static_cast<CExecDlg&>(dialog));
            return int(QDialog::Rejected);
        });
        document.Frames().first()->findChild<QPushButton*>("testButton")->click();
    }

    QTemporaryDir dir;
    ScriptedUser user;
    CMainFrame frame;
    int nMachineType = 1;
    int nHWVersion = 0;
    FakeRun run;
    DocumentWindows documents{frame, nMachineType, nHWVersion, run.services};
};

TEST_F(RunRecordsTest, AKilledRunIsRestoredWhenItsFileIsOpenedAgain)
{
    ASSERT_NO_FATAL_FAILURE(KilledRun());
    const KeptRun killed = Runs().front();
    const int nDone = killed.StepsDone();
    ASSERT_GE(nDone, 3);

    user.answer(MessageService::AnswerYes);
    OpenDocument* pDocument = documents.OpenDocumentFile(SettingFile());
    ASSERT_NE(pDocument, nullptr);
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_TRUE(user.messages[0].startsWith("An unfinished test run of eight.ksx was found: started "));
    EXPECT_TRUE(user.messages[0].endsWith(
        QString(", %1 of 8 steps done.\nDo you want to restore its judgements and comments and go on from step %2?")
            .arg(nDone)
            .arg(nDone + 1)));

    PressTest(*pDocument, [nDone](CExecDlg& dialog) {
        const QAbstractItemModel& steps = *dialog.findChild<QTableView*>("stepList")->model();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(RowTexts(steps, i)[4], i < nDone ? "PASS" : "------") << "step " << i + 1;
        EXPECT_EQ(dialog.findChild<QLabel*>("stepNumber")->text(), QString::number(nDone + 1));
    });
    EXPECT_EQ(user.messages.size(), 1); // accepted at opening: not asked again

    const std::vector<KeptRun> runs = Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Outcome(), QString("interrupted (restored in %1)").arg(runs[1].Name()));
    EXPECT_EQ(runs[1].Outcome(), "not started");
    EXPECT_EQ(runs[1].StepsDone(), nDone);
    EXPECT_EQ(runs[1].m_header.m_timeTest, killed.m_header.m_timeTest); // the run's first start
    EXPECT_FALSE(run.journals.FindUnfinished(SettingFile(), pDocument->m_Doc.FileSha256()));
}

TEST_F(RunRecordsTest, ADeclinedRunIsNotOfferedAgainAndOtherBytesNever)
{
    ASSERT_NO_FATAL_FAILURE(KilledRun());
    // The same file with other bytes: a setting of six steps.
    {
        CKestrixDoc doc;
        ASSERT_TRUE(doc.OpenFile(SettingFile(), 1).Ok());
        doc.m_Setting.m_valVolt.m_lEnd = 550;
        ASSERT_TRUE(doc.SaveFile(dir.filePath("changed.ksx")).Ok());
    }
    OpenDocument* pChanged = documents.OpenDocumentFile(dir.filePath("changed.ksx"));
    ASSERT_NE(pChanged, nullptr);
    PressTest(*pChanged, [](CExecDlg&) {});
    EXPECT_TRUE(user.messages.isEmpty());

    user.answer(MessageService::AnswerNo);
    OpenDocument* pDocument = documents.OpenDocumentFile(SettingFile());
    ASSERT_EQ(user.messages.size(), 1);
    PressTest(*pDocument, [](CExecDlg& dialog) {
        const QAbstractItemModel& steps = *dialog.findChild<QTableView*>("stepList")->model();
        EXPECT_EQ(RowTexts(steps, 0)[4], "------");
    });
    EXPECT_EQ(user.messages.size(), 1);
    EXPECT_EQ(Runs().front().Outcome(), "interrupted (not restored)");
}

// The header is edited in "Report Header...", kept, and there again at the next start.
TEST(ReportHeader, TheFieldsAreKeptFromOneStartToTheNext)
{
    UseFreshUserProfile();
    QTemporaryDir dir;
    InstanceLock::SetBaseFolder(dir.path());
    SimFixture sims;
    SimFixture::setPorts({sims.add({.model = 1}).devicePath()});
    ScriptedUser user;
    {
        CKestrixApp app;
        ASSERT_TRUE(StartApp(app));
        user.then([&user](QDialog& dialog) {
            // A bidirectional override is refused where it is typed, named.
            dialog.findChild<QLineEdit*>("customerEdit")->setText(QString::fromUtf16(u"Acme\u202E(1h)"));
            dialog.findChild<QPushButton*>("okButton")->click();
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            EXPECT_EQ(user.messages.value(0), "Customer holds the character U+202E (right-to-left override).");
            dialog.findChild<QLineEdit*>("customerEdit")->clear();
            EXPECT_EQ(dialog.findChild<QLabel*>("dateValue")->text(), "----");
            EXPECT_EQ(dialog.findChild<QLabel*>("timeValue")->text(), "----");
            // Opened on its first input; values read with their captions; an
            // edit through the accessibility interface counts as typed.
            EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>("companyEdit"));
            EXPECT_EQ(dialog.findChild<QLabel*>("dateValue")->accessibleName(), "Date ----");
            dialog.findChild<QLineEdit*>("companyEdit")->setText("Orvantec Lab");
            QAccessible::queryAccessibleInterface(dialog.findChild<QLineEdit*>("humidityEdit"))
                ->setText(QAccessible::Value, "45 %");
            dialog.findChild<QPushButton*>("okButton")->click();
            return dialog.result();
        });
        app.MainFrame()->Action(ID_REPORT_HEADER)->trigger();
        EXPECT_EQ(app.m_TestProperty.m_strCompany, "Orvantec Lab");
        app.ExitInstance();
    }
    CKestrixApp app;
    ASSERT_TRUE(StartApp(app));
    EXPECT_EQ(app.m_TestProperty.m_strCompany, "Orvantec Lab");
    EXPECT_EQ(app.m_TestProperty.m_strHumidity, "45 %");
    EXPECT_EQ(app.m_TestProperty.m_strSerial, "");
    EXPECT_EQ(app.m_TestProperty.m_timeTest, 0);
    app.ExitInstance();
}

} // namespace

namespace {

// The documents chosen last are there again once the settings are read
// anew; a number not issued goes back to the sequence when no later one was taken.
TEST(ReportSettingsTest, TheChoiceIsKeptAndANumberNotIssuedLeavesNoGap)
{
    UseFreshUserProfile();
    EXPECT_EQ(ReportSettings().LastFormats(), ReportJob::FORMAT_BOTH);
    QString strError;
    ASSERT_TRUE(ReportSettings().SaveFormats(ReportJob::FORMAT_PDF, strError));
    EXPECT_EQ(ReportSettings().LastFormats(), ReportJob::FORMAT_PDF);
    QSettings(ProgramSettings::FilePath(), QSettings::IniFormat).setValue("Report/formats", 7);
    EXPECT_EQ(ReportSettings().LastFormats(), ReportJob::FORMAT_BOTH);

    ReportSettings reports;
    PdfReportInput first;
    PdfReportInput second;
    ASSERT_TRUE(reports.Identify("R-2026-", first, strError)) << strError.toStdString();
    ASSERT_TRUE(reports.Identify("R-2026-", second, strError));
    EXPECT_EQ(QStringList({first.strNumber, second.strNumber}), QStringList({"R-2026-0001", "R-2026-0002"}));
    EXPECT_TRUE(reports.Withdraw("R-2026-", first, strError)); // a later one was taken
    EXPECT_TRUE(reports.Withdraw("R-2026-", second, strError));
    PdfReportInput next;
    ASSERT_TRUE(reports.Identify("R-2026-", next, strError));
    EXPECT_EQ(next.strNumber, "R-2026-0002");

    // Another program taking a number holds the sequence meanwhile.
    QLockFile other(ProgramSettings::FilePath() + ".numbers.lock");
    ASSERT_TRUE(other.tryLock());
    PdfReportInput held;
    EXPECT_FALSE(reports.Identify("R-2026-", held, strError));
    EXPECT_EQ(strError, "the sequence of report numbers is held by another program: issue it again");
    other.unlock();
    ASSERT_TRUE(reports.Identify("R-2026-", held, strError));
    EXPECT_EQ(held.strNumber, "R-2026-0003");
}

// What cannot be kept in the program's settings (a file-size limit stands
// for a full disk) is said, and what was kept stays.
TEST(ReportSettingsTest, WhatCannotBeKeptIsSaidAndTheKeptStays)
{
    UseFreshUserProfile();
    ReportSettings reports;
    QString strError;
    ASSERT_TRUE(reports.SaveFormats(ReportJob::FORMAT_PDF, strError));
    PdfReportInput issued;
    ASSERT_TRUE(reports.Identify("R-", issued, strError));
    ASSERT_TRUE(IniWriteString("SECTION", "KEY", "kept"));
    const QString strSettings = ProgramSettings::FilePath();
    const QByteArray kept = FileBytes(strSettings);
    ASSERT_TRUE(kept.contains("formats=2")) << kept.toStdString();
    CTestProperty header;
    header.m_strCompany = "Not kept";
    {
        ProcessFileSizeLimit full(0);
        EXPECT_FALSE(reports.SaveFormats(ReportJob::FORMAT_WORKBOOK, strError));
        EXPECT_EQ(strError, strSettings + " could not be written.");
        EXPECT_FALSE(ReportHeaderSettings::Save(header, strError));
        EXPECT_EQ(strError, strSettings + " could not be written.");
        EXPECT_FALSE(MonitorSettings().Save({*MonitorSetup::Parse("cmd:true", strError)}, strError));
        EXPECT_EQ(strError, strSettings + " could not be written.");
        EXPECT_FALSE(reports.Withdraw("R-", issued, strError));
        EXPECT_TRUE(strError.startsWith("The number R-0001 could not be given back to the sequence: ")) << strError.toStdString();
        EXPECT_FALSE(IniWriteString("SECTION", "KEY", "lost"));
    }
    EXPECT_EQ(FileBytes(strSettings), kept);
    EXPECT_EQ(IniReadString("SECTION", "KEY", ""), "kept");
    PdfReportInput next;
    ASSERT_TRUE(reports.Identify("R-", next, strError));
    EXPECT_EQ(next.strNumber, "R-0002");
}

} // namespace
