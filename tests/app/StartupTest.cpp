// Start-up and shutdown of the application: the machine type from the
// instrument, the older firmware, the model-select dialog, the single copy.
#include "app/CKestrixApp.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/DocumentWindows.h"
#include "app/OpenDocument.h"
#include "app/IniFile.h"
#include "app/InstanceLock.h"
#include "lab/TestPlan.h"
#include "setup/CPlanView.h"
#include "support/AppStart.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUser.h"
#include "support/StoredMachineType.h"
#include "support/SimFixture.h"
#include "support/UserProfile.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Compared whole with the recorded messages, so the line break between its two sentences has to
// match as well.
const QString kFirmwareMessage = QStringLiteral("Firmware update is required.\nPlease consult the customer service center.");

class StartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fresh profile is why StoredMachineType() reads "(none)" until a test makes the
        // program store a type. Both calls have to come before Start(), since the lock is taken
        // while the application starts.
        UseFreshUserProfile();
        InstanceLock::SetBaseFolder(dir.path()); // a lock of this test's own, beside other tests and a real copy
    }

    // Builds the application (which searches) and starts it.
    bool Start(const QStringList& files = {})
    {
        // The search runs in the constructor, so a test calls Instrument() or NoInstrument()
        // before Start(). On a second call the new application is built before the assignment
        // destroys the old one; a test that starts twice resets pApp in between.
        pApp = std::make_unique<CKestrixApp>();
        return StartApp(*pApp, files);
    }

    // Titles come in the order the application keeps its documents, so a test comparing the list
    // checks both their number and their order.
    QStringList DocumentTitles() const
    {
        QStringList titles;
        for (const OpenDocument* pDoc : pApp->Documents()->Documents())
            titles << pDoc->Title();
        return titles;
    }

    // The list holds one port that does not exist, so the search ends with nothing found and the
    // model-select dialog appears.
    void NoInstrument() { SimFixture::setPorts({SimFixture::kMissingPort}); }

    // The instrument's port as the link thread sees it, once every exchange queued so far is done.
    int PortNumber() { return pApp->m_Link.Run([this] { return pApp->m_Cntl.PortNumber(); }); }

    // Adds a simulated instrument and makes its device the one port in the list, in place of
    // whatever was set before. Called from inside a dialog's answer, it acts as an instrument
    // being switched on while the program waits.
    SimPtyServer& Instrument(const SimInstrument::Options& options)
    {
        SimPtyServer& server = sims.add(options);
        SimFixture::setPorts({server.devicePath()});
        return server;
    }

    // A new document's file for a machine type.
    QString SavedFile(const char* pszName, uint32_t ulMachineType)
    {
        // The document lives just long enough to be saved. The check is an EXPECT because an
        // ASSERT returns without a value and cannot stand in a function that returns the path.
        CKestrixDoc doc;
        doc.OnNewDocument(ulMachineType, 0);
        EXPECT_TRUE(doc.SaveFile(dir.filePath(pszName)).Ok());
        return dir.filePath(pszName);
    }

    // Members are destroyed in reverse order, so pApp, declared last, goes first, while the
    // simulated instruments, the scripted answers and the temporary folder it may still use exist.
    // Keep pApp last.
    SimFixture sims;
    ScriptedUser user;
    QTemporaryDir dir;
    std::unique_ptr<CKestrixApp> pApp;
};

// The plain start: a search that succeeds at once asks nothing and tells nothing, and the type
// found reaches both the application and its first document.
TEST_F(StartupTest, AnInstrumentGivesTheMachineTypeAndTheWindowShowsMaximised)
{
    Instrument({.model = 17});
    ASSERT_TRUE(Start());
    EXPECT_EQ(pApp->m_nMachineType, 17);
    EXPECT_EQ(pApp->m_nHWVersion, 0);
    EXPECT_TRUE(user.messages.isEmpty());
    EXPECT_TRUE(user.dialogs.isEmpty());
    ASSERT_NE(pApp->MainFrame(), nullptr);
    EXPECT_TRUE(pApp->MainFrame()->isVisible());
    EXPECT_TRUE(pApp->MainFrame()->isMaximized());
    // A type read from an instrument in the first search is not stored. The tests that go through
    // the model-select dialog find one stored.
    EXPECT_EQ(StoredMachineType(), "(none)");
    EXPECT_EQ(DocumentTitles(), QStringList({"Test1"}));
    EXPECT_EQ(pApp->Documents()->Documents().first()->m_Doc.m_Setting.m_ulMachineType, 17u);
    EXPECT_EQ(pApp->MainFrame()->windowTitle(), "KESTRIX - Test1");
}

TEST_F(StartupTest, AFileOnTheCommandLineOpensInPlaceOfANewDocument)
{
    Instrument({.model = 1});
    // SavedFile() runs while the argument is built, so the file exists before the application
    // does. Its type equals the instrument's; another type would be refused.
    ASSERT_TRUE(Start({SavedFile("given.ksx", 1)}));
    // The list has exactly one title, so no empty "Test1" was made beside the given file.
    EXPECT_EQ(DocumentTitles(), QStringList({"given.ksx"}));
    EXPECT_TRUE(pApp->MainFrame()->isMaximized());
}

// As the desktop opens a plan: the program must not end for want of a setting.
TEST_F(StartupTest, APlanOnTheCommandLineOpensInItsWindow)
{
    Instrument({.model = 1});
    TestPlan plan;
    // The plan's type matches the instrument's.
    plan.m_ulMachineType = 1;
    plan.m_strTitle = "Router";
    QString strError;
    ASSERT_TRUE(plan.Save(dir.filePath("router.ksp"), strError)) << strError.toStdString();
    ASSERT_TRUE(Start({dir.filePath("router.ksp")}));
    // An ASSERT, because the next lines read element 0.
    ASSERT_EQ(pApp->Documents()->PlanViews().size(), 1);
    EXPECT_TRUE(pApp->Documents()->PlanViews()[0]->Title().contains("router.ksp"))
        << pApp->Documents()->PlanViews()[0]->Title().toStdString();
    EXPECT_TRUE(user.messages.isEmpty());
}

TEST_F(StartupTest, ARefusedFileOnTheCommandLineEndsTheProgramAfterItsMessage)
{
    Instrument({.model = 17});
    // A file for type 1 meets an instrument of type 17. Start() returns false once the message has
    // been given, where a matching file would have opened.
    EXPECT_FALSE(Start({SavedFile("lux.ksx", 1)}));
    EXPECT_EQ(user.messages, QStringList({"This data is for a type different from the connected machine."}));
}

TEST_F(StartupTest, TheOlderFirmwareIsToldOnceAndRunsAsMachineTypeZero)
{
    // The same model 17 as in the plain start, but with the older firmware the first search gives
    // type 0 instead of 17, and the first document is made for type 0 too.
    Instrument({.model = 17, .oldFirmware = true});
    ASSERT_TRUE(Start());
    EXPECT_EQ(user.messages, QStringList({kFirmwareMessage}));
    EXPECT_EQ(pApp->m_nMachineType, 0);
    // A port number other than 0 means the connection was kept: the older firmware costs the
    // machine type, not the link.
    EXPECT_NE(PortNumber(), 0);
    EXPECT_EQ(pApp->Documents()->Documents().first()->m_Doc.m_Setting.m_ulMachineType, 0u);
}

TEST_F(StartupTest, WithoutInstrumentRestartRunsWithTheChosenModel)
{
    NoInstrument();
    // The answer is queued before Start() because the dialog runs inside it. Entry 1 of the combo
    // box is the model that gives type 17, and the dialog's result goes back as the scripted
    // user's answer.
    user.then([](QDialog& dialog) {
        dialog.findChild<QComboBox*>("modelCombo")->setCurrentIndex(1);
        dialog.findChild<QPushButton*>("restartButton")->click();
        return dialog.result();
    });
    ASSERT_TRUE(Start());
    EXPECT_EQ(user.dialogs, QStringList({"typeSelectDialog"}));
    EXPECT_EQ(pApp->m_nMachineType, 17);
    // The model chosen by hand is written to the profile.
    EXPECT_EQ(StoredMachineType(), "17");
    EXPECT_TRUE(pApp->MainFrame()->isMaximized());
}

TEST_F(StartupTest, RetryFindsTheInstrumentOnceItIsSwitchedOn)
{
    NoInstrument();
    // Answers are used in the order queued: the first Retry still finds the missing port, the
    // second comes after Instrument() has replaced it. Hence two dialogs are recorded.
    user.press("retryButton"); // still off: the dialog comes back
    user.then([this](QDialog& dialog) {
        Instrument({.model = 1});
        dialog.findChild<QPushButton*>("retryButton")->click();
        return dialog.result();
    });
    ASSERT_TRUE(Start());
    EXPECT_EQ(user.dialogs, QStringList({"typeSelectDialog", "typeSelectDialog"}));
    EXPECT_EQ(pApp->m_nMachineType, 1);
    // Found through the dialog, the type is stored, unlike one found by the first search.
    EXPECT_EQ(StoredMachineType(), "1");
    EXPECT_TRUE(user.messages.isEmpty());
}

// The counterpart of the start with older firmware: found through Retry, the same instrument gives
// type 17 and no message, where the first search gives type 0 and the message.
TEST_F(StartupTest, RetryFindingTheOlderFirmwareShowsNoMessage)
{
    NoInstrument();
    user.then([this](QDialog& dialog) {
        Instrument({.model = 17, .oldFirmware = true});
        dialog.findChild<QPushButton*>("retryButton")->click();
        return dialog.result();
    });
    ASSERT_TRUE(Start());
    EXPECT_TRUE(user.messages.isEmpty());
    EXPECT_EQ(pApp->m_nMachineType, 17);
}

TEST_F(StartupTest, ExitAndTheCloseBoxEndTheProgram)
{
    // Both ways out have to behave alike: Start() returns false, no main frame is made and no
    // machine type is stored.
    for (const char* pszHow : {"exitButton", "close box"}) {
        SCOPED_TRACE(pszHow);
        NoInstrument();
        user.then([pszHow](QDialog& dialog) {
            // A QDialog closed by its title bar is rejected, so reject() stands for the close box,
            // which has no button to find.
            if (QString(pszHow) == "close box")
                dialog.reject();
            else
                dialog.findChild<QPushButton*>(pszHow)->click();
            return dialog.result();
        });
        EXPECT_FALSE(Start());
        EXPECT_EQ(pApp->MainFrame(), nullptr);
        EXPECT_EQ(StoredMachineType(), "(none)");
        // Ends this application before the next pass builds another; Start() alone would have both
        // alive for a moment.
        pApp.reset();
    }
}

TEST_F(StartupTest, ConnectAndAboutShowTheirDialogs)
{
    NoInstrument();
    user.press("restartButton");
    ASSERT_TRUE(Start());
    user.then([this](QDialog& dialog) {
        auto* pConnection = dialog.findChild<QLineEdit*>("connectionEdit");
        // The connection text is filled in after the dialog opens, so the test runs the event loop
        // until it reads "None". Adding the instrument earlier could let the dialog find it before
        // Retry is pressed.
        EXPECT_TRUE(QTest::qWaitFor([pConnection] { return pConnection->text() == "None"; }));
        Instrument({.model = 17});
        dialog.findChild<QPushButton*>("retryButton")->click();
        dialog.findChild<QPushButton*>("okButton")->click();
        return dialog.result();
    });
    pApp->MainFrame()->Action(ID_CONNECT)->trigger();
    EXPECT_NE(PortNumber(), 0); // what the dialog found stays in effect
    user.press("okButton");
    pApp->MainFrame()->Action(ID_APP_ABOUT)->trigger();
    // One entry for each dialog in the order shown: the start, Connect, then About.
    EXPECT_EQ(user.dialogs, QStringList({"typeSelectDialog", "remoteDialog", "aboutDialog"}));
}

TEST_F(StartupTest, ASecondCopyIsRefusedAndMayStartOnceTheFirstHasEnded)
{
    Instrument({.model = 17});
    ASSERT_TRUE(Start());
    // Built while the first copy still runs. The refusal comes from InitInstance(), which returns
    // false before a main frame exists.
    CKestrixApp second;
    EXPECT_FALSE(second.InitInstance({}));
    EXPECT_EQ(user.messages, QStringList({"The application has already been activated."}));
    EXPECT_EQ(second.MainFrame(), nullptr);

    // The first application object stays alive; ExitInstance() alone has to give up the lock and
    // close the port. PortNumber() still gets its answer from the link afterwards, and that answer
    // is 0.
    pApp->ExitInstance();
    EXPECT_EQ(PortNumber(), 0);
    CKestrixApp third;
    EXPECT_TRUE(StartApp(third));
    EXPECT_EQ(third.m_nMachineType, 17);
}

// The lock is the user's, wherever the environment points the runtime,
// home and temporary folders.
TEST_F(StartupTest, TheSecondCopyIsRefusedWhateverItsEnvironment)
{
    Instrument({.model = 17});
    ASSERT_TRUE(Start());
    EXPECT_TRUE(QFileInfo(InstanceLock::FolderPath()).isDir());
    // Qt keeps one hexadecimal digit of permissions for each class of user: 0x0070 is the group
    // and 0x0007 is everyone else. A result of 0 means that neither can read, write or enter the
    // folder.
    EXPECT_EQ(int(QFileInfo(InstanceLock::FolderPath()).permissions() & 0x0077), 0);

    QTemporaryDir elsewhere;
    for (const char* pszVariable : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME"}) {
        const QByteArray saved = qgetenv(pszVariable);
        // Each variable is tried pointing elsewhere and then unset, while the first copy keeps
        // running and holding its lock.
        for (const bool bUnset : {false, true}) {
            if (bUnset)
                qunsetenv(pszVariable);
            else
                qputenv(pszVariable, QFile::encodeName(elsewhere.path()));
            CKestrixApp second;
            EXPECT_FALSE(second.InitInstance({})) << pszVariable << (bUnset ? " unset" : " elsewhere");
        }
        qputenv(pszVariable, saved);
    }
    // Three variables in two states make six refusals, each with its own message.
    EXPECT_EQ(user.messages, QStringList(6, "The application has already been activated."));
}

// A folder planted where the lock goes is not used: no lock file is made through it.
TEST_F(StartupTest, ALockFolderThatIsNotTheUsersOwnIsNotUsed)
{
    const QString strElsewhere = dir.filePath("elsewhere");
    QDir().mkdir(strElsewhere);
    // The link has to be in place before the application starts, at the very path where the lock
    // folder would be made.
    ASSERT_TRUE(QFile::link(strElsewhere, InstanceLock::FolderPath()));
    Instrument({.model = 17});
    ASSERT_TRUE(Start());
    // Hidden and system entries are counted so that a dot file or a socket would show up too. The
    // dot entries are left out because every folder has them. The start itself still succeeds.
    EXPECT_TRUE(QDir(strElsewhere).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

} // namespace
