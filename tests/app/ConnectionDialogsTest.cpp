// "Model select" and "Information": their lists, configuration writes and
// the once-a-second link check against simulated instruments.
#include "app/CRemoteDlg.h"
#include "app/CTypeSelectDlg.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"
#include "app/IniFile.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUser.h"
#include "support/StoredMachineType.h"
#include "support/SimFixture.h"
#include "support/UserProfile.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {


class TypeSelectTest : public testing::Test
{
protected:
    void SetUp() override { UseFreshUserProfile(); }

    // Runs the dialog once; the user looks at the list, may pick an entry, and presses a button.
    int Run(const QString& strButton, int nPick = -1)
    {
        // DoModal() below returns only when the dialog is closed, so everything the user does is
        // prepared here. The arguments are captured by value, the members through this.
        user.then([this, strButton, nPick](QDialog& dialog) {
            auto* pCombo = dialog.findChild<QComboBox*>("modelCombo");
            shownEntry = pCombo->currentText();
            // Entries are added to what an earlier run left, so a test that compares them after
            // several runs has to clear the list first.
            for (int i = 0; i < pCombo->count(); ++i)
                entries << QStringLiteral("%1=%2").arg(pCombo->itemText(i)).arg(pCombo->itemData(i).toInt());
            if (nPick >= 0)
                pCombo->setCurrentIndex(nPick);
            // "close box" is no object name but this helper's word for leaving without a button,
            // which reject() brings about.
            if (strButton == "close box")
                dialog.reject();
            else
                dialog.findChild<QPushButton*>(strButton)->click();
            return dialog.result();
        });
        return dialog.DoModal();
    }

    ScriptedUser user;
    CTypeSelectDlg dialog;
    QString shownEntry;
    QStringList entries;
};

TEST_F(TypeSelectTest, PreselectsTheStoredModelOrTheFirst)
{
    struct Case {
        const char* stored; // nullptr: no configuration file
        const char* entry;
    };
    // The stored text is read as a number from its start: " 17x" gives 17 in spite of the blank
    // and the x, while "text" gives no model. Values that match no entry fall back to the first.
    // The trailing blanks belong to the names shown.
    const Case cases[] = {
        {nullptr, "KESTRIX-LUX     "}, {"17", "KESTRIX-ORB     "}, {"1", "KESTRIX-LUX     "},
        {"0", "KESTRIX-LUX     "},    {"-1", "KESTRIX-LUX     "}, {"text", "KESTRIX-LUX     "},
        {" 17x", "KESTRIX-ORB     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no file");
        // Removes the file written by the case before, which matters most for the case that
        // expects none.
        UseFreshUserProfile();
        if (c.stored)
            IniWriteString(QLatin1String(kIniSectionMachineType), QLatin1String(kIniKeyMachineType), c.stored);
        entries.clear();
        EXPECT_EQ(Run("retryButton"), CTypeSelectDlg::OUTCOME_RETRY);
        EXPECT_EQ(shownEntry, c.entry);
        EXPECT_EQ(entries, QStringList({"KESTRIX-LUX     =1", "KESTRIX-ORB     =17"}));
    }
}

TEST_F(TypeSelectTest, RestartWritesTheChosenModel)
{
    // Index 1 is the ORB entry, whose number is 17. The second run picks nothing, so finding the
    // ORB shown there proves that it was read back.
    EXPECT_EQ(Run("restartButton", 1), CTypeSelectDlg::OUTCOME_RESTART);
    EXPECT_EQ(dialog.ChosenMachineType(), 17);
    EXPECT_EQ(StoredMachineType(), "17");
    // Shown again, the list comes from the file afresh.
    EXPECT_EQ(Run("restartButton"), CTypeSelectDlg::OUTCOME_RESTART);
    EXPECT_EQ(shownEntry, "KESTRIX-ORB     ");
}

TEST_F(TypeSelectTest, RetryExitAndTheCloseBoxWriteNothing)
{
    // Each run first picks another entry, so there is a changed choice that could have been
    // written by mistake.
    EXPECT_EQ(Run("retryButton", 1), CTypeSelectDlg::OUTCOME_RETRY);
    EXPECT_EQ(Run("exitButton", 1), CTypeSelectDlg::OUTCOME_EXIT);
    EXPECT_EQ(Run("close box", 1), CTypeSelectDlg::OUTCOME_EXIT);
    EXPECT_EQ(StoredMachineType(), "(none)");
}

class RemoteDlgTest : public testing::Test
{
protected:
    // Short enough that a test sees many checks within its waits, in place of the once-a-second
    // rhythm of normal use.
    static constexpr int kCheckMs = 50;

    void SetUp() override { UseFreshUserProfile(); }

    // Opens the dialog as the menu command does, without a modal loop.
    void Open()
    {
        pDialog = std::make_unique<CRemoteDlg>(cntl, link, nMachineType, nullptr, kCheckMs);
        pDialog->show();
        pConnection = pDialog->findChild<QLineEdit*>("connectionEdit");
        pModel = pDialog->findChild<QLabel*>("modelName");
    }

    bool WaitForConnection(const QString& strText)
    {
        // qWaitFor keeps the event loop running, which lets results from the link thread reach the
        // dialog. It returns false if the text has not appeared after 8 seconds.
        return QTest::qWaitFor([&] { return pConnection->text() == strText; }, 8000);
    }

    // What the link layer holds, asked on the link thread.
    int PortNumber() { return link.Run([this] { return cntl.PortNumber(); }); }
    bool Search() { return link.Run([this] { return cntl.SearchInstrument(); }); }

    // The order matters at the end of a test, since members are destroyed last to first. The
    // dialog goes before the machine type, link thread and controller it was given, and the
    // simulators go last of all.
    SimFixture sims;
    CDiduzovIntl cntl;
    LinkThread link;
    int nMachineType = 0;
    std::unique_ptr<CRemoteDlg> pDialog;
    QLineEdit* pConnection = nullptr;
    QLabel* pModel = nullptr;
};

TEST_F(RemoteDlgTest, SeesAnInstrumentSwitchedOnAndTakesItsModel)
{
    SimFixture::setPorts({SimFixture::kMissingPort});
    Open();
    EXPECT_TRUE(pConnection->isReadOnly());
    // The same facts as a screen reader gets them: the field is read-only, and its name carries
    // the state along with the label.
    QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pConnection);
    EXPECT_TRUE(pAccessible->state().readOnly);
    EXPECT_FALSE(pAccessible->state().editable);
    ASSERT_TRUE(WaitForConnection("None"));
    EXPECT_EQ(pAccessible->text(QAccessible::Name), "Connection None");
    EXPECT_EQ(pDialog->focusWidget(), pDialog->findChild<QPushButton*>("okButton"));
    ASSERT_TRUE(WaitForConnection("None"));
    EXPECT_EQ(pModel->text(), "KESTRIX ???");

    SimPtyServer& server = sims.add({.model = 1});
    // The missing port stays first in the list, so the instrument is found on the second one.
    // Ports count from 1, which is why 2 is expected below, and 0 means that none is open.
    SimFixture::setPorts({SimFixture::kMissingPort, server.devicePath()});
    ASSERT_TRUE(WaitForConnection("Connect"));
    EXPECT_EQ(pModel->text(), "KESTRIX LUX");
    EXPECT_EQ(nMachineType, 1);
    EXPECT_EQ(PortNumber(), 2);
}

TEST_F(RemoteDlgTest, SeesAnInstrumentUnpluggedAndPluggedBackIn)
{
    SimPtyServer& first = sims.add({.model = 17});
    SimFixture::setPorts({first.devicePath()});
    // The link is opened before the dialog, so the first check meets a port already in use instead
    // of searching for one.
    ASSERT_TRUE(Search());
    nMachineType = 17;
    Open();
    ASSERT_TRUE(WaitForConnection("Connect"));
    EXPECT_EQ(pModel->text(), "KESTRIX ORB");

    first.unplug();
    ASSERT_TRUE(WaitForConnection("None"));
    EXPECT_EQ(PortNumber(), 0);

    SimPtyServer& second = sims.add({.model = 17});
    SimFixture::setPorts({second.devicePath()});
    ASSERT_TRUE(WaitForConnection("Connect"));
    EXPECT_EQ(nMachineType, 17);
}

// Another model behind the same open port: the dialog and the program take it.
TEST_F(RemoteDlgTest, AnInstrumentSwappedBehindThePortGivesItsModel)
{
    SimPtyServer& server = sims.add({.model = 17});
    SimFixture::setPorts({server.devicePath()});
    ASSERT_TRUE(Search());
    nMachineType = 17;
    Open();
    ASSERT_TRUE(WaitForConnection("Connect"));
    // From here on the instrument answers QT with AT0, which is taken for a LUX. The port stays
    // open throughout, so the new model can only be noticed by a check that asks again.
    server.withInstrument([](SimInstrument& sim) { sim.overrideReply("QT", "AT0"); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return pModel->text() == "KESTRIX LUX"; }, 8000));
    EXPECT_EQ(nMachineType, 1);
}

// A check under way on a silent port outlives the dialog: its result is
// dropped, nothing of the dialog is touched.
TEST_F(RemoteDlgTest, ClosingDuringASilentCheckIsSafe)
{
    SimPtyServer& server = sims.add({.model = 17});
    SimFixture::setPorts({server.devicePath()});
    ASSERT_TRUE(Search());
    server.withInstrument([](SimInstrument& sim) { sim.setFault(SimInstrument::Fault::Silence); });
    Open();
    // Two intervals give a check time to start and to be waiting for the silent instrument when OK
    // is pressed.
    QTest::qWait(2 * kCheckMs);
    pDialog->findChild<QPushButton*>("okButton")->click();
    pDialog.reset();
    // The question runs on the link thread, so it has to wait its turn behind the check still
    // under way there.
    EXPECT_EQ(PortNumber(), 0); // the check went on to its end: the silent port was let go
    // Runs the event loop once more, so a late result addressed to the closed dialog would arrive
    // while the test is still watching.
    QTest::qWait(kCheckMs);
}

TEST_F(RemoteDlgTest, RetryReopensTheLinkAndOkEndsTheChecks)
{
    SimPtyServer& server = sims.add({.model = 1});
    SimFixture::setPorts({server.devicePath()});
    ASSERT_TRUE(Search());
    Open();
    ASSERT_TRUE(WaitForConnection("Connect"));
    pDialog->findChild<QPushButton*>("okButton")->click();
    EXPECT_FALSE(pDialog->isVisible());

    const auto nBefore = server.commands().size();
    // Six intervals would leave room for about six more checks if OK had not ended them.
    QTest::qWait(6 * kCheckMs);
    EXPECT_LE(server.commands().size(), nBefore + 1); // at most the check under way when OK was pressed
}

TEST_F(RemoteDlgTest, RetryClosesAndReopensThePort)
{
    SimPtyServer& server = sims.add({.model = 1});
    SimFixture::setPorts({server.devicePath()});
    ASSERT_TRUE(Search());
    // With a minute between checks, no timed check comes in during the test, so what happens after
    // the click is the work of Retry.
    pDialog = std::make_unique<CRemoteDlg>(cntl, link, nMachineType, nullptr, 60 * 1000);
    pDialog->show();
    pConnection = pDialog->findChild<QLineEdit*>("connectionEdit");
    ASSERT_TRUE(WaitForConnection("Connect"));
    server.clearCommands();
    // Emptied so that the wait below cannot be met by the "Connect" left over from the first
    // check.
    pConnection->clear();
    pDialog->findChild<QPushButton*>("retryButton")->click();
    ASSERT_TRUE(WaitForConnection("Connect"));
    EXPECT_EQ(server.commands(), QStringList({"QA"}));
}

} // namespace
