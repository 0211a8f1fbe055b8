// The setting window's state: recorded when the user changes it, restored for
// the first window of a run only.
#include "app/CChildFrame.h"
#include "app/IniFile.h"
#include "support/QtPrinters.h"
#include "support/UserProfile.h"

#include <QLabel>
#include <QMdiArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString StoredState()
{
    // "(none)" is a word that no window command writes, so a key that was never stored can be told
    // from a recorded state.
    return IniReadString(QLatin1String(kIniSectionMdiChild), QLatin1String(kIniKeyMdiChildMaximize), "(none)");
}

void StoreState(const QString& strState)
{
    IniWriteString(QLatin1String(kIniSectionMdiChild), QLatin1String(kIniKeyMdiChildMaximize), strState);
}

class CChildFrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseFreshUserProfile();
        // The restore is used up by the first window of a run, and all tests here may share one
        // process. Arming it again gives each test a first window of its own.
        CChildFrame::ArmPlacementRestore();
        area.resize(800, 600);
        area.show();
    }

    CChildFrame* AddFrame()
    {
        auto* pFrame = new CChildFrame;
        pFrame->setWidget(new QLabel("setting"));
        area.addSubWindow(pFrame);
        pFrame->show();
        QCoreApplication::processEvents();
        return pFrame;
    }

    QMdiArea area;
};

TEST_F(CChildFrameTest, TheUsersCommandsAreRecorded)
{
    CChildFrame* pFrame = AddFrame();
    pFrame->showMaximized();
    EXPECT_EQ(StoredState(), "MAXIMIZE");
    pFrame->showNormal();
    EXPECT_EQ(StoredState(), "RESTORE");
    pFrame->showMinimized();
    EXPECT_EQ(StoredState(), "MINIMIZE");
}

TEST_F(CChildFrameTest, OnlyTheFirstWindowOfARunIsMaximisedFromTheFile)
{
    StoreState("MAXIMIZE");
    CChildFrame* pFirst = AddFrame();
    pFirst->RestoreChildPlacement();
    EXPECT_TRUE(pFirst->isMaximized());

    // It also keeps the maximised state from passing to the second window, which QMdiArea would
    // otherwise do on activation.
    pFirst->showNormal(); // the user's own command, recorded
    CChildFrame* pSecond = AddFrame();
    pSecond->RestoreChildPlacement();
    EXPECT_FALSE(pSecond->isMaximized());
    EXPECT_EQ(StoredState(), "RESTORE");
}

TEST_F(CChildFrameTest, OtherStoredStatesLeaveTheWindowAsCreated)
{
    // Only the exact word "MAXIMIZE" has an effect: the lower-case spelling counts as another
    // state, and even "MINIMIZE" is not applied.
    for (const char* pszState : {"maximize", "MINIMIZE", "RESTORE", ""}) {
        SCOPED_TRACE(pszState);
        // Every round plays the first window of a run. Without this, the rounds after the first
        // would not test their stored word.
        CChildFrame::ArmPlacementRestore();
        StoreState(pszState);
        CChildFrame* pFrame = AddFrame();
        pFrame->RestoreChildPlacement();
        EXPECT_FALSE(pFrame->isMaximized());
        EXPECT_FALSE(pFrame->isMinimized());
        EXPECT_EQ(StoredState(), pszState);
        pFrame->close();
    }
}

TEST_F(CChildFrameTest, StateChangesOfActivationAreNotRecorded)
{
    CChildFrame* pFirst = AddFrame();
    pFirst->showMaximized();
    // Finding "MAXIMIZE" at the end would prove nothing, because the first window had already
    // recorded it. With a word that no command writes, any recording during the activations shows.
    StoreState("SENTINEL");
    CChildFrame* pSecond = AddFrame();
    area.setActiveSubWindow(pSecond);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pSecond->isMaximized());
    area.setActiveSubWindow(pFirst);
    QCoreApplication::processEvents();
    EXPECT_EQ(StoredState(), "SENTINEL");
}

} // namespace
