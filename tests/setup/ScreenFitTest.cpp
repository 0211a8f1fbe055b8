// The execution and settings dialogs on a 1280 x 800 screen at 150 % and
// 200 %: each is run in a program of its own, started with that screen and
// scale, as a user's desktop would start it.
#include "data/CKestrixDoc.h"
#include "exec/CExecDlg.h"
#include "setup/CSettingsDlg.h"
#include "support/FakeRun.h"
#include "support/ProcessExit.h"
#include "support/ScriptedUser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the test program a second time for each scale, since Qt reads its platform and scale factor
// when the application starts. The parent test writes a screen description, sets the environment
// and starts the child with a filter on the ScreenFitChild tests. Those open a dialog and walk it
// with Tab, and they skip themselves unless kChildVariable is set. The child's exit code carries
// the result back, and its output becomes the failure message.
const char* const kChildVariable = "KESTRIX_SCREEN_FIT_CHILD";

// Tab goes round the whole dialog; each control it reaches is on the screen,
// and so is the dialog.
void ExpectReachableOnScreen(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    // Without an active window focusWidget() is null and the Tab walk has nowhere to start.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(dialog.geometry())) << dialog.objectName().toStdString();
    EXPECT_LT(dialog.minimumWidth(), dialog.maximumWidth()) << "resizable";
    QStringList reached;
    // The walk does not look for the end of the round, so 60 must stay at least the number of tab
    // stops, or the button check below fails.
    for (int nTab = 0; nTab < 60; ++nTab) {
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_TRUE(pFocus);
        const QRect rect(pFocus->mapToGlobal(QPoint(0, 0)), pFocus->size());
        // Only the centre has to be on the screen; a control cut off at its edge still passes.
        EXPECT_TRUE(screen.contains(rect.center())) << pFocus->objectName().toStdString();
        reached << pFocus->objectName();
        QTest::keyClick(pFocus, Qt::Key_Tab);
    }
    for (const QAbstractButton* pButton : dialog.findChildren<QAbstractButton*>()) {
        // Buttons are matched by object name, so two with the same name count as one.
        if (pButton->isVisibleTo(&dialog) && pButton->isEnabled() && (pButton->focusPolicy() & Qt::TabFocus)) {
            EXPECT_TRUE(reached.contains(pButton->objectName())) << pButton->objectName().toStdString();
        }
    }
}

TEST(ScreenFitChild, TheExecutionDialogFits)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by ScreenFit";
    FakeRun run;
    ScriptedUser user;
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    doc.MakeExecList();
    CExecDlg dialog(doc, run.services);
    ExpectReachableOnScreen(dialog);
}

TEST(ScreenFitChild, TheSettingsDialogFits)
{
    if (!qEnvironmentVariableIsSet(kChildVariable))
        GTEST_SKIP() << "run by ScreenFit";
    CSettingData setting;
    setting.m_ulMachineType = 17;
    CSettingsDlg dialog(setting);
    ExpectReachableOnScreen(dialog);
}

class ScreenFit : public testing::TestWithParam<const char*>
{
};

TEST_P(ScreenFit, EveryControlIsReachableOnA1280x800Screen)
{
    QTemporaryDir dir;
    const QString strConfig = dir.filePath("screen.json");
    QFile config(strConfig);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // With dpr 1 the scale comes from QT_SCALE_FACTOR alone: at 1.5 the dialogs have about 853 x
    // 533 logical pixels, at 2 they have 640 x 400.
    config.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1280, "height": 800,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + strConfig);
    environment.insert("QT_SCALE_FACTOR", GetParam());
    environment.insert(kChildVariable, "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter also keeps the child from running ScreenFit and starting children of its own.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ScreenFitChild.*"});
    const int nExit = ExitStatus(child, 120000);
    EXPECT_EQ(nExit, 0) << child.readAll().toStdString();
}

// The names go by index, so a third scale needs its own name here; a repeated "At200" is refused
// by gtest.
INSTANTIATE_TEST_SUITE_P(Scales, ScreenFit, testing::Values("1.5", "2"),
                         [](const auto& info) { return info.index == 0 ? "At150" : "At200"; });

} // namespace
