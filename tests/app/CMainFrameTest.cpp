// The main window: its two menu sets, title, status bar, recent files,
// dropped files, Window commands and keys.
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/IniFile.h"
#include "app/LockKeyIndicators.h"
#include "app/RecentFileList.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUser.h"
#include "support/UserProfile.h"

#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Lists a menu as the user reads it: hidden actions are left out and a separator becomes "-".
// Separators are tested first, so one is listed even when it is hidden.
QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* pAction : actions) {
        if (pAction->isSeparator())
            texts << "-";
        else if (pAction->isVisible())
            texts << pAction->text();
    }
    return texts;
}

// The title must match in full, ampersand included. The result is null when the bar has no such
// menu, and the callers use it without a check, so they ask only for menus that must be there.
QMenu* MenuNamed(QMenuBar* pBar, const QString& strTitle)
{
    for (QAction* pAction : pBar->actions()) {
        if (pAction->text() == strTitle)
            return pAction->menu();
    }
    return nullptr;
}

class CMainFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseFreshUserProfile();
        frame.resize(900, 700);
        frame.show();
    }

    // Opens a window and makes it the active one. The events are processed before returning, so
    // menus, title and actions have had their chance to follow and a test can check them at once.
    CChildFrame* OpenWindow(const QString& strTitle)
    {
        auto* pChild = new CChildFrame;
        pChild->setWidget(new QLabel(strTitle));
        pChild->setWindowTitle(strTitle);
        frame.MdiArea()->addSubWindow(pChild);
        pChild->show();
        frame.MdiArea()->setActiveSubWindow(pChild);
        QCoreApplication::processEvents();
        return pChild;
    }

    CMainFrame frame;
};

TEST_F(CMainFrameTest, MenusFollowWhetherASettingWindowIsOpen)
{
    QMenuBar* pBar = frame.menuBar();
    EXPECT_EQ(Texts(pBar->actions()), QStringList({"&File", "&View", "&Option", "&Help"}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&File")->actions()),
              QStringList({"&New", "New &Plan", "&Open...", "&Close", "-", "Recent File", "-", "E&xit"}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&View")->actions()), QStringList({"&Tool Bar", "&Status Bar"}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&Option")->actions()),
              QStringList({"&Connect...", "&Report Header...", "&People...", "&Equipment...", "-", "&Settings...",
                           "&Test...", "Test P&lan..."}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&Help")->actions()), QStringList({"&About KESTRIX RS..."}));
    EXPECT_EQ(frame.windowTitle(), "KESTRIX");

    CChildFrame* pChild = OpenWindow("Test1");
    EXPECT_EQ(Texts(pBar->actions()), QStringList({"&File", "&View", "&Option", "&Window", "&Help"}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&File")->actions()),
              QStringList({"&New", "New &Plan", "&Open...", "&Close", "&Save", "Save&As...", "-", "Recent File", "-", "E&xit"}));
    QMenu* pWindow = MenuNamed(pBar, "&Window");
    // Stands in for the user opening the menu, without a popup that would have to be closed again.
    // The entries for the open windows are read only after this signal.
    emit pWindow->aboutToShow();
    EXPECT_EQ(Texts(pWindow->actions()),
              QStringList({"&New Window", "Sta&ck", "&Tile", "&Array icon", "-", "&1 Test1"}));
    EXPECT_EQ(frame.windowTitle(), "KESTRIX - Test1");
    EXPECT_EQ(frame.Action(ID_CONNECT)->statusTip(), "Connect");

    // The menu set and the title must go back to what they were before the first window, so the
    // earlier expectations are repeated.
    pChild->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(pBar->actions()), QStringList({"&File", "&View", "&Option", "&Help"}));
    EXPECT_EQ(frame.windowTitle(), "KESTRIX");
}

// No key stands for two commands, so each of them reaches its own.
TEST_F(CMainFrameTest, EveryShortcutIsACommandsOwn)
{
    // Holds the action last seen with each key. When a key turns up again the check fails and
    // names both actions, and the later one then takes the entry, so a third clash would be
    // reported against the second.
    QMap<QKeySequence, QString> owners;
    for (const QAction* pAction : frame.findChildren<QAction*>()) {
        for (const QKeySequence& keys : pAction->shortcuts()) {
            EXPECT_FALSE(owners.contains(keys)) << keys.toString().toStdString() << ": " << pAction->objectName().toStdString()
                                                << " and " << owners.value(keys).toStdString();
            owners.insert(keys, pAction->objectName());
        }
    }
    EXPECT_EQ(frame.Action(ID_SETTINGS)->shortcut(), QKeySequence("Ctrl+E"));
    EXPECT_EQ(frame.Action(ID_TEST)->shortcut(), QKeySequence("Ctrl+T"));
}

TEST_F(CMainFrameTest, EditAndPrintStayDisabled)
{
    // The first pass has no window, the second has one. Save changes between the two, which shows
    // that the actions do follow the window and that the four edit and print commands are not
    // merely out of date.
    for (bool bDocument : {false, true}) {
        if (bDocument)
            OpenWindow("Test1");
        for (int nId : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT})
            EXPECT_FALSE(frame.Action(nId)->isEnabled()) << nId;
        EXPECT_EQ(frame.Action(ID_FILE_SAVE)->isEnabled(), bDocument);
    }
}

TEST_F(CMainFrameTest, StatusBarShowsReadyAndTheLockKeys)
{
    EXPECT_EQ(frame.statusBar()->findChild<QLabel*>("messagePane")->text(), "Ready");
    // A lock counts as on when its pane is enabled. The result follows the order of the names in
    // the loop, not the order in which keys were pressed.
    auto indicators = [this] {
        QStringList on;
        for (const char* pszName : {"indicatorCAP", "indicatorNUM", "indicatorSCRL"}) {
            const QLabel* pPane = frame.statusBar()->findChild<QLabel*>(pszName);
            if (pPane->isEnabled())
                on << pPane->text();
        }
        return on;
    };
    EXPECT_EQ(indicators(), QStringList()); // offscreen there is no keyboard to read

    LockKeyStates states;
    // The reader holds a reference to the local states, so changing them below changes what the
    // next reading returns.
    LockKeyIndicators::SetReader([&states] { return states; });
    states.bCaps = states.bScroll = true;
    // The key event only prompts a new reading. Caps Lock is pressed, yet CAP and SCRL both light
    // up because both are set in the states.
    QTest::keyClick(&frame, Qt::Key_CapsLock);
    EXPECT_EQ(indicators(), QStringList({"CAP", "SCRL"}));
    states = {false, true, false};
    // A release alone must prompt a reading too. The three values stand for Caps, Num and Scroll
    // in that order, so only NUM is left on.
    QTest::keyRelease(&frame, Qt::Key_NumLock);
    EXPECT_EQ(indicators(), QStringList({"NUM"}));
    // The reader must go before the states leave scope, or a later key event in this or another
    // test would read a dead variable.
    LockKeyIndicators::SetReader({});

    frame.Action(ID_VIEW_STATUS_BAR)->trigger();
    EXPECT_FALSE(frame.statusBar()->isVisible());
}

TEST_F(CMainFrameTest, WindowKeysGoToTheNextWindowAndCloseTheActiveOne)
{
    CChildFrame* pFirst = OpenWindow("Test1");
    CChildFrame* pSecond = OpenWindow("Test2");
    // A QPointer turns null when its window is deleted, which is how the test sees below that
    // closing also destroys it.
    QPointer<CChildFrame> pThird = OpenWindow("Test3");
    // The third window is active, so going forward wraps round to the first. F6 alone then moves
    // on to the second, and Shift+F6 goes back to the first.
    QTest::keyClick(&frame, Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(frame.MdiArea()->currentSubWindow(), pFirst);
    QTest::keyClick(&frame, Qt::Key_F6);
    EXPECT_EQ(frame.MdiArea()->currentSubWindow(), pSecond);
    QTest::keyClick(&frame, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(frame.MdiArea()->currentSubWindow(), pFirst);

    frame.MdiArea()->setActiveSubWindow(pThird);
    QTest::keyClick(&frame, Qt::Key_F4, Qt::ControlModifier);
    // No event loop runs here to carry out deleteLater, so the pending deletions are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pThird.isNull());
    EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 2);
}

// Qt itself adds the name of a maximised child window to the main window's title. The title must
// still carry the name just once, in the program's own form, through maximising, activation,
// renaming and restoring.
TEST_F(CMainFrameTest, TitleNamesTheActiveWindowOnceAlsoWhenItIsMaximised)
{
    CChildFrame* pFirst = OpenWindow("Test1");
    pFirst->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), "KESTRIX - Test1");
    CChildFrame* pSecond = OpenWindow("Test2");
    EXPECT_TRUE(pSecond->isMaximized());
    EXPECT_EQ(frame.windowTitle(), "KESTRIX - Test2");
    pSecond->setWindowTitle("Test2:1"); // a second window of the document
    frame.UpdateFrame();
    EXPECT_EQ(frame.windowTitle(), "KESTRIX - Test2:1");
    pSecond->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), "KESTRIX - Test2:1");
}

TEST_F(CMainFrameTest, MoreThanNineWindowsAreReachedThroughMoreWindows)
{
    QList<CChildFrame*> windows;
    for (int n = 1; n <= 11; ++n)
        windows << OpenWindow(QStringLiteral("Test%1").arg(n));
    frame.MdiArea()->setActiveSubWindow(windows[1]);
    QMenu* pWindow = MenuNamed(frame.menuBar(), "&Window");
    emit pWindow->aboutToShow();
    // Skips the four fixed commands and their separator, which leaves the entries for the windows.
    const QList<QAction*> entries = pWindow->actions().mid(5);
    QStringList texts;
    for (const QAction* pEntry : entries)
        texts << pEntry->text() + (pEntry->isChecked() ? "*" : "");
    // Of eleven windows, nine get a numbered entry, and the tenth line leads to the dialog. The
    // star marks the checked entry: windows[1] is Test2.
    EXPECT_EQ(texts, QStringList({"&1 Test1", "&2 Test2*", "&3 Test3", "&4 Test4", "&5 Test5", "&6 Test6", "&7 Test7",
                                  "&8 Test8", "&9 Test9", "&More Windows..."}));

    ScriptedUser user;
    // The answer is set up before the trigger, because the dialog is modal and trigger() returns
    // only after it has closed.
    user.then([](QDialog& dialog) {
        auto* pList = dialog.findChild<QListWidget*>("windowList");
        EXPECT_EQ(pList->count(), 11);
        // Rows count from 0, so row 1 is Test2, the active window, selected and bold. Row 10 is
        // Test11, which has no entry of its own in the menu.
        EXPECT_EQ(pList->currentRow(), 1);
        EXPECT_TRUE(pList->item(1)->font().bold());
        EXPECT_FALSE(pList->item(10)->font().bold());
        pList->setCurrentRow(10);
        dialog.findChild<QPushButton*>("okButton")->click();
        return dialog.result();
    });
    entries.last()->trigger();
    EXPECT_EQ(user.dialogs, QStringList({"moreWindowsDialog"}));
    EXPECT_EQ(frame.MdiArea()->currentSubWindow(), windows[10]);
}

TEST_F(CMainFrameTest, RecentFilesKeepTheNewestFourAndOpenOnRequest)
{
    // After the fifth name the list is e, d, c, b, and a has dropped out. Adding c again moves it
    // to the front instead of listing it twice: c, e, d, b.
    for (const char* pszName : {"/tmp/a.ksx", "/tmp/b.ksx", "/tmp/c.ksx", "/tmp/d.ksx", "/tmp/e.ksx", "/tmp/c.ksx"})
        RecentFileList::Add(pszName);
    EXPECT_EQ(RecentFileList::Files(), QStringList({"/tmp/c.ksx", "/tmp/e.ksx", "/tmp/d.ksx", "/tmp/b.ksx"}));
    // Adding names changes the stored list only, and the menu shows them after this call.
    frame.UpdateRecentFiles();
    EXPECT_EQ(Texts(MenuNamed(frame.menuBar(), "&File")->actions()),
              QStringList({"&New", "New &Plan", "&Open...", "&Close", "-", "&1 /tmp/c.ksx", "&2 /tmp/e.ksx", "&3 /tmp/d.ksx",
                           "&4 /tmp/b.ksx", "-", "E&xit"}));

    QSignalSpy requests(&frame, &CMainFrame::OpenFileRequested);
    // The actions are named after their command numbers, and the recent files have consecutive
    // ones. The first number plus 1 is therefore the second entry, e.
    frame.findChild<QAction*>(QStringLiteral("action%1").arg(ID_FILE_MRU_FILE1 + 1))->trigger();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].toString(), "/tmp/e.ksx");
}

TEST_F(CMainFrameTest, DroppedFilesAreOpened)
{
    QSignalSpy requests(&frame, &CMainFrame::OpenFileRequested);
    QMimeData data;
    // The web address stands between two local files, so the test shows that it is passed over
    // without ending the list and that the order is kept.
    data.setUrls({QUrl::fromLocalFile("/tmp/one.ksx"), QUrl("https://example.invalid/x"), QUrl::fromLocalFile("/tmp/two.ksx")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame, &drop);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0][0].toString(), "/tmp/one.ksx");
    EXPECT_EQ(requests[1][0].toString(), "/tmp/two.ksx");
}

TEST_F(CMainFrameTest, WindowArrangementsAreNotRecordedAsTheUsersCommands)
{
    CChildFrame* pFirst = OpenWindow("Test1");
    OpenWindow("Test2");
    // Gives the arrange command an icon to work on, and cascade and tile a minimised window among
    // those they meet.
    pFirst->showMinimized();
    frame.MdiArea()->setActiveSubWindow(pFirst);
    // Written only now, because showMinimized() above is recorded as a user's command and would
    // overwrite the word.
    IniWriteString(QLatin1String(kIniSectionMdiChild), QLatin1String(kIniKeyMdiChildMaximize), "SENTINEL");
    for (int nId : {ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ})
        frame.Action(nId)->trigger();
    EXPECT_EQ(IniReadString(QLatin1String(kIniSectionMdiChild), QLatin1String(kIniKeyMdiChildMaximize), {}), "SENTINEL");
}

} // namespace
