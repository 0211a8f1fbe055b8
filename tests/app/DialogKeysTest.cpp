// The keys of every dialog and window of the program, shown: Alt with a
// letter has one meaning in each, and every letter shown underlined does
// something; one that opens on a drop-down shows the focus there at once.
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CMoreWindowsDlg.h"
#include "app/CReportHeaderDlg.h"
#include "app/CTypeSelectDlg.h"
#include "data/CKestrixDoc.h"
#include "exec/CAmendDlg.h"
#include "exec/CExecDlg.h"
#include "exec/CJudgeDlg.h"
#include "exec/CMonitorsDlg.h"
#include "exec/CNotApplicableDlg.h"
#include "exec/CReportFormatDlg.h"
#include "setup/CEquipmentDlg.h"
#include "setup/CKestrixView.h"
#include "setup/CPeopleDlg.h"
#include "setup/CPlanPortDlg.h"
#include "setup/CPlanView.h"
#include "setup/CSettingsDlg.h"
#include "support/FakeRun.h"
#include "support/Mnemonics.h"
#include "support/UserProfile.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QStyleOptionComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What the windows are opened on.
struct Parts {
    // Fills in what some windows need in order to open: a document with its execution list, and a
    // plan with one port, since the port dialog is opened on m_ports[0].
    Parts()
    {
        doc.OnNewDocument(1, 0);
        doc.MakeExecList();
        plan.m_ulMachineType = 17;
        plan.m_ports.resize(1);
    }

    FakeRun run;
    CKestrixDoc doc;
    CSettingData setting;
    TestPlan plan;
    // Parent of the windows made from the table, and declared last so that it is destroyed first.
    // It takes them with it while the document, plan and services they refer to still exist.
    QWidget owner;
};

struct Window {
    const char* name;
    // A function rather than a finished widget, because the table is built before main, when there
    // is no QApplication yet and no Parts to open on.
    std::function<QWidget*(Parts& parts)> make;
    const char* openingFocus = nullptr; // the drop-down it opens on
};

// GoogleTest finds this by its argument type and prints the name in messages instead of the bytes
// of the struct.
void PrintTo(const Window& window, std::ostream* pOut)
{
    *pOut << window.name;
}

class DialogKeysTest : public testing::TestWithParam<Window>
{
protected:
    QWidget* Show()
    {
        QWidget* pWindow = GetParam().make(parts);
        // Some of these are plain widgets, which would otherwise be drawn inside the owner, and
        // that is never shown. It comes before show() because changing window flags hides a
        // widget.
        pWindow->setWindowFlag(Qt::Window);
        pWindow->show();
        pWindow->activateWindow();
        // Keyboard focus exists only in an active window, so the focus checks depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(pWindow));
        return pWindow;
    }

    Parts parts;
};

TEST_P(DialogKeysTest, EachAltLetterHasOneMeaningAndDoesIt)
{
    EXPECT_EQ(MnemonicProblems(*Show()), QStringList());
}

// The program's window: its menu bar and each of its menus.
TEST(MainWindowKeysTest, EachAltLetterHasOneMeaningAndDoesIt)
{
    UseFreshUserProfile();
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(MnemonicProblems(frame), QStringList());
}

using FocusAtOpeningTest = DialogKeysTest;

// Drawn as after a Tab, before any key.
TEST_P(FocusAtOpeningTest, IsShownOnTheDropDown)
{
    const QWidget* pWindow = Show();
    auto* pCombo = pWindow->findChild<QComboBox*>(GetParam().openingFocus);
    EXPECT_EQ(QApplication::focusWidget(), pCombo);
    QStyleOptionComboBox option;
    // Takes over the state a style would draw with. Having the focus is not enough: the keyboard
    // flag is what makes styles draw the focus frame, and Qt normally sets it only after a key
    // such as Tab.
    option.initFrom(pCombo);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
}

// This and the next two have names of their own because they appear in both suites. They must
// stand above kWindows, which copies them while it is being built.
const Window kSettings = {"Settings", [](Parts& p) -> QWidget* { return new CSettingsDlg(p.setting, &p.owner); },
                          "polarityCombo"};
const Window kJudgement = {"Judgement", [](Parts& p) -> QWidget* { return new CJudgeDlg(&p.owner); }, "resultCombo"};

const Window kTypeSelect = {"TypeSelect", [](Parts& p) -> QWidget* { return new CTypeSelectDlg(&p.owner); },
                            "modelCombo"};

// Entries without a third value leave openingFocus null, so they are fit only for the test of the
// letters, not for the focus test.
const Window kWindows[] = {
    kSettings,
    kJudgement,
    {"ReportHeader", [](Parts& p) -> QWidget* { return new CReportHeaderDlg(CTestProperty(), &p.owner); }},
    {"Monitors", [](Parts& p) -> QWidget* { return new CMonitorsDlg({}, &p.owner); }},
    {"People", [](Parts& p) -> QWidget* { return new CPeopleDlg(&p.owner); }},
    {"Equipment", [](Parts& p) -> QWidget* { return new CEquipmentDlg(&p.owner); }},
    {"NotApplicableFields",
     [](Parts& p) -> QWidget* {
         return new CNotApplicableDlg({QStringLiteral("customer"), QStringLiteral("operator")}, &p.owner);
     }},
    {"ReportChoice", [](Parts& p) -> QWidget* { return new CReportFormatDlg(ReportJob::FORMAT_BOTH, &p.owner); }},
    {"Amend", [](Parts& p) -> QWidget* { return new CAmendDlg(QStringLiteral("Result"), {}, {}, &p.owner); }},
    kTypeSelect,
    {"About", [](Parts& p) -> QWidget* { return new CAboutDlg(&p.owner); }},
    {"PlanPort", [](Parts& p) -> QWidget* { return new CPlanPortDlg(p.plan.m_ports[0], p.plan, 0, &p.owner); }},
    {"PlanWindow", [](Parts& p) -> QWidget* { return new CPlanView(p.plan, QString(), p.run.services, &p.owner); }},
    {"Execution", [](Parts& p) -> QWidget* { return new CExecDlg(p.doc, p.run.services, &p.owner); }},
    {"DocumentWindow", [](Parts& p) -> QWidget* { return new CKestrixView(p.doc, p.run.services, &p.owner); }},
    {"MoreWindows", [](Parts& p) -> QWidget* { return new CMoreWindowsDlg(*new QMdiArea(&p.owner), &p.owner); }},
};

std::string NameOf(const testing::TestParamInfo<Window>& info)
{
    // GoogleTest accepts only letters, digits and underscores here and wants each name once, so
    // the names in the table have no spaces.
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Windows, DialogKeysTest, testing::ValuesIn(kWindows), NameOf);
// The alias gives the focus test a suite name of its own, which lets it run on these three windows
// alone while the letters are tested on all in the table.
INSTANTIATE_TEST_SUITE_P(OnADropDown, FocusAtOpeningTest, testing::Values(kSettings, kJudgement, kTypeSelect), NameOf);

} // namespace
