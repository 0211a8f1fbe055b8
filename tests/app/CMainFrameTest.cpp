// The main window: its two menu sets, toolbar, status bar, recent files,
// dropped files, Window commands and the about box.
#include "app/CAboutDlg.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/IniFile.h"
#include "app/RecentFileList.h"
#include "support/QtPrinters.h"
#include "support/UserProfile.h"

#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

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
              QStringList({"&New", "&Open...", "&Close", "-", "Recent File", "-", "E&xit"}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&View")->actions()), QStringList({"&Tool Bar", "&Status Bar"}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&Option")->actions()), QStringList({"&Connect..."}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&Help")->actions()), QStringList({"&About KESTRIX RS..."}));
    EXPECT_EQ(frame.windowTitle(), "KESTRIX");

    CChildFrame* pChild = OpenWindow("Test1");
    EXPECT_EQ(Texts(pBar->actions()), QStringList({"&File", "&View", "&Option", "&Window", "&Help"}));
    EXPECT_EQ(Texts(MenuNamed(pBar, "&File")->actions()),
              QStringList({"&New", "&Open...", "&Close", "&Save", "Save&As...", "-", "Recent File", "-", "E&xit"}));
    QMenu* pWindow = MenuNamed(pBar, "&Window");
    emit pWindow->aboutToShow();
    EXPECT_EQ(Texts(pWindow->actions()),
              QStringList({"&New Window", "Sta&ck", "&Tile", "&Array icon", "-", "&1 Test1"}));
    EXPECT_EQ(frame.windowTitle(), "KESTRIX - Test1");
    EXPECT_EQ(frame.Action(ID_CONNECT)->statusTip(), "Connect");

    pChild->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(pBar->actions()), QStringList({"&File", "&View", "&Option", "&Help"}));
    EXPECT_EQ(frame.windowTitle(), "KESTRIX");
}

TEST_F(CMainFrameTest, ToolbarEditAndPrintButtonsStayDisabled)
{
    auto* pToolBar = frame.findChild<QToolBar*>("toolBar");
    ASSERT_NE(pToolBar, nullptr);
    EXPECT_EQ(pToolBar->actions(),
              QList<QAction*>({frame.Action(ID_FILE_NEW), frame.Action(ID_FILE_OPEN), frame.Action(ID_FILE_SAVE),
                               pToolBar->actions()[3], frame.Action(ID_EDIT_CUT), frame.Action(ID_EDIT_COPY),
                               frame.Action(ID_EDIT_PASTE), pToolBar->actions()[7], frame.Action(ID_FILE_PRINT),
                               frame.Action(ID_APP_ABOUT)}));
    for (bool bDocument : {false, true}) {
        if (bDocument)
            OpenWindow("Test1");
        for (int nId : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT})
            EXPECT_FALSE(frame.Action(nId)->isEnabled()) << nId;
        EXPECT_EQ(frame.Action(ID_FILE_SAVE)->isEnabled(), bDocument);
        EXPECT_FALSE(frame.Action(ID_FILE_SAVE)->icon().isNull());
    }
}

TEST_F(CMainFrameTest, StatusBarShowsReadyAndTheLockIndicators)
{
    EXPECT_EQ(frame.statusBar()->findChild<QLabel*>("messagePane")->text(), "Ready");
    QStringList indicators;
    for (const char* pszName : {"indicatorCAP", "indicatorNUM", "indicatorSCRL"})
        indicators << frame.statusBar()->findChild<QLabel*>(pszName)->text();
    EXPECT_EQ(indicators, QStringList({"CAP", "NUM", "SCRL"}));
    frame.Action(ID_VIEW_STATUS_BAR)->trigger();
    EXPECT_FALSE(frame.statusBar()->isVisible());
}

TEST_F(CMainFrameTest, AcceleratorsOfTheCommands)
{
    EXPECT_EQ(frame.Action(ID_FILE_NEW)->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(frame.Action(ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(frame.Action(ID_FILE_SAVE)->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(frame.Action(ID_EDIT_CUT)->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")}));
    EXPECT_EQ(frame.Action(ID_EDIT_COPY)->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}));
    EXPECT_EQ(frame.Action(ID_EDIT_PASTE)->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")}));

    CChildFrame* pFirst = OpenWindow("Test1");
    OpenWindow("Test2");
    frame.Action(ID_NEXT_PANE)->trigger();
    EXPECT_EQ(frame.MdiArea()->currentSubWindow(), pFirst);
}

TEST_F(CMainFrameTest, RecentFilesKeepTheNewestFourAndOpenOnRequest)
{
    for (const char* pszName : {"/tmp/a.ksx", "/tmp/b.ksx", "/tmp/c.ksx", "/tmp/d.ksx", "/tmp/e.ksx", "/tmp/c.ksx"})
        RecentFileList::Add(pszName);
    EXPECT_EQ(RecentFileList::Files(), QStringList({"/tmp/c.ksx", "/tmp/e.ksx", "/tmp/d.ksx", "/tmp/b.ksx"}));
    frame.UpdateRecentFiles();
    EXPECT_EQ(Texts(MenuNamed(frame.menuBar(), "&File")->actions()),
              QStringList({"&New", "&Open...", "&Close", "-", "&1 /tmp/c.ksx", "&2 /tmp/e.ksx", "&3 /tmp/d.ksx",
                           "&4 /tmp/b.ksx", "-", "E&xit"}));

    QSignalSpy requests(&frame, &CMainFrame::OpenFileRequested);
    frame.findChild<QAction*>(QStringLiteral("action%1").arg(ID_FILE_MRU_FILE1 + 1))->trigger();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][0].toString(), "/tmp/e.ksx");
}

TEST_F(CMainFrameTest, DroppedFilesAreOpened)
{
    QSignalSpy requests(&frame, &CMainFrame::OpenFileRequested);
    QMimeData data;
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
    pFirst->showMinimized();
    frame.MdiArea()->setActiveSubWindow(pFirst);
    IniWriteString(QLatin1String(kIniSectionMdiChild), QLatin1String(kIniKeyMdiChildMaximize), "SENTINEL");
    for (int nId : {ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ})
        frame.Action(nId)->trigger();
    EXPECT_EQ(IniReadString(QLatin1String(kIniSectionMdiChild), QLatin1String(kIniKeyMdiChildMaximize), {}), "SENTINEL");
}

TEST(CAboutDlgTest, ShowsTheVersion)
{
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "KESTRIX");
    EXPECT_EQ(dialog.findChild<QLabel*>("versionText")->text(), "KESTRIX, Version 1.0.1.0");
    EXPECT_EQ(dialog.findChild<QLabel*>("versionText")->textFormat(), Qt::PlainText);
}

} // namespace
