// The setting summary view: its texts for typical settings, the step rows,
// the list's sizing, and the two buttons.
#include "data/CKestrixDoc.h"
#include "setup/CKestrixView.h"
#include "support/FakeRun.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUser.h"
#include "support/TableText.h"

#include <QComboBox>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Sweep = std::array<int32_t, 3>;

// Takes start, end and step in that order, and the tests expect both ends to be included: {500,
// 1000, 500} stands for 500 and 1000. Only the type and these three fields are written; the rest
// of the value stays as it was.
void SetSweep(CSettingData::VALUE& value, Sweep sweep)
{
    value.m_nValueType = CSettingData::VALUE_SWEEP;
    value.m_lStart = sweep[0];
    value.m_lEnd = sweep[1];
    value.m_lStep = sweep[2];
}

// Each test fills a setting, calls Show() and reads the view back through its object names. The
// view is declared after the run and the document it is built on, so it is destroyed before them.
// pList is owned by the view and holds only until the next Show().
class CKestrixViewTest : public testing::Test
{
protected:
    // A document of the setting with its steps, in a shown view.
    void Show(const CSettingData& setting)
    {
        // The steps are generated from the document's setting, so the setting goes in first, and
        // both are in place before the view is built.
        doc.m_Setting = setting;
        doc.MakeExecList();
        // A test may call Show() more than once: the new view is built before the old one is
        // deleted, and the list pointer is then fetched anew below.
        pView = std::make_unique<CKestrixView>(doc, run.services);
        pView->resize(pView->sizeHint());
        pView->show();
        pView->OnInitialUpdate();
        pList = pView->findChild<QTableView*>("stepList");
    }

    // The label must exist under this name; the result of findChild() is used without a null
    // check, so a misspelt name crashes the test instead of failing it.
    QString Field(const char* pszName) const { return pView->findChild<QLabel*>(pszName)->text(); }

    QString Cell(int nRow, int nColumn) const { return pList->model()->index(nRow, nColumn).data().toString(); }

    QStringList Row(int nRow) const { return RowTexts(*pList->model(), nRow); }

    // Everything but the machine type keeps what the constructor of the setting gives it, so a
    // test states only what it depends on.
    static CSettingData DefaultSetting(uint32_t ulMachineType)
    {
        CSettingData setting;
        setting.m_ulMachineType = ulMachineType;
        return setting;
    }

    FakeRun run;
    ScriptedUser user;
    CKestrixDoc doc;
    std::unique_ptr<CKestrixView> pView;
    QTableView* pList = nullptr;
};

TEST_F(CKestrixViewTest, ADefaultSettingSummarisedWithItsOneStep)
{
    Show(DefaultSetting(17));
    const QStringList fields = {Field("modelName"),      Field("polarityValue"),    Field("voltageValue"),
                                Field("testHoursValue"), Field("testMinutesValue"), Field("testSecondsValue"),
                                Field("frequencyValue"), Field("pulseValue"),       Field("burstDurationValue"),
                                Field("burstPeriodValue"), Field("outputPortValue"), Field("outputLinesValue"),
                                Field("injectionValue"), Field("syncValue"),        Field("angleValue")};
    // The blank after "L1, N " is part of the label's text; the accessible name in the next test
    // comes without it. The dashes stand where no angle applies, as the run is not synchronised.
    EXPECT_EQ(fields, QStringList({"KESTRIX ORB", "+", "500", "0", "01", "00", "5.0", "75", "15.00", "300", "CDN",
                                   "SINGLE PHASE", "L1, N ", "ASYNC", "------"}));
    EXPECT_EQ(pList->model()->headerData(0, Qt::Horizontal).toString(), "Step");
    QStringList titles;
    for (int nColumn = 0; nColumn < 4; ++nColumn)
        titles << pList->model()->headerData(nColumn, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"Step", "Voltage [V]", "Polarity", "Angle [deg]"}));
    ASSERT_EQ(pList->model()->rowCount(), 1);
    EXPECT_EQ(Row(0), QStringList({"Step   1", "500", "+", "------"}));
    // The first step is both current and selected as soon as the view is up, with no key or click.
    EXPECT_EQ(pList->currentIndex().row(), 0);
    EXPECT_TRUE(pList->selectionModel()->isRowSelected(0, {}));
}

// A screen reader reads each value with its caption and unit, and the list by its name.
TEST_F(CKestrixViewTest, EachValueIsReadWithItsCaption)
{
    Show(DefaultSetting(17));
    QStringList names;
    for (const char* szName : {"polarityValue", "voltageValue", "testMinutesValue", "frequencyValue", "pulseValue",
                               "burstDurationValue", "injectionValue", "angleValue"})
        names << QAccessible::queryAccessibleInterface(pView->findChild<QLabel*>(szName))->text(QAccessible::Name);
    EXPECT_EQ(names, QStringList({"POLARITY +", "VOLTAGE 500 V", "TEST TIME 01 m", "FREQUENCY 5.0 kHz", "PULSE 75",
                                  "BURST DURATION 15.00 ms", "EUT LINE L1, N", "ANGLE ------ deg."}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(pList)->text(QAccessible::Name), "Steps");
}

TEST_F(CKestrixViewTest, ModelNamesOfTheMachineTypes)
{
    // Types 0 and 2 stand for those without a name: they must show the question marks, not an
    // empty label or a neighbour's name.
    for (auto [ulType, pszName] : {std::pair<uint32_t, const char*>{1, "KESTRIX LUX"}, {17, "KESTRIX ORB"},
                                   {0, "KESTRIX ???"}, {2, "KESTRIX ???"}}) {
        Show(DefaultSetting(ulType));
        EXPECT_EQ(Field("modelName"), pszName);
    }
}

TEST_F(CKestrixViewTest, ASynchronisedSweepListsEveryAngleOfEveryVoltageAndPolarity)
{
    CSettingData setting = DefaultSetting(1);
    SetSweep(setting.m_valVolt, {500, 1000, 500});
    setting.m_ulPola = 3;
    CSettingData::OUTPUT_PORT& port = setting.m_outOutput.m_aopOutputPort[0];
    port.m_nSync = 1;
    port.m_valAngle.m_nValueType = CSettingData::VALUE_VARIABLE;
    // Only values whose use flag is set count: entries 0 and 3 are marked, so the angles are 0 and
    // 90 and the entries between them give no step.
    port.m_valAngle.m_abUse[0] = port.m_valAngle.m_abUse[3] = 1;
    port.m_valAngle.m_alValue[0] = 0;
    port.m_valAngle.m_alValue[3] = 90;
    Show(setting);
    EXPECT_EQ(Field("polarityValue"), "+/-");
    EXPECT_EQ(Field("voltageValue"), "START:500, END  :1000, STEP :500");
    EXPECT_EQ(Field("syncValue"), "SYNC");
    EXPECT_EQ(Field("angleValue"), "0, 90");
    // Two voltages, two polarities and two angles make 2 x 2 x 2 = 8 steps.
    ASSERT_EQ(pList->model()->rowCount(), 8);
    QStringList rows;
    for (int nRow = 0; nRow < 8; ++nRow)
        rows << Row(nRow).join('|');
    // The order is part of the check: the angle changes fastest, then the polarity, and the
    // voltage slowest. Step 4 is thus the last angle of the negative polarity at 500 V, and step 5
    // starts again with + and 0 at 1000 V.
    EXPECT_EQ(rows, QStringList({"Step   1|500|+|0", "Step   2|500|+|90", "Step   3|500|-|0", "Step   4|500|-|90",
                                 "Step   5|1000|+|0", "Step   6|1000|+|90", "Step   7|1000|-|0", "Step   8|1000|-|90"}));
}

TEST_F(CKestrixViewTest, EndAndHomeGoToTheLastAndFirstStep)
{
    CSettingData setting = DefaultSetting(1);
    // 500 to 1000 by 100 gives six steps, so End must land on row 5.
    SetSweep(setting.m_valVolt, {500, 1000, 100});
    Show(setting);
    ASSERT_EQ(pList->model()->rowCount(), 6);
    pList->setFocus();
    QTest::keyClick(pList, Qt::Key_End);
    EXPECT_EQ(pList->currentIndex().row(), 5);
    EXPECT_TRUE(pList->selectionModel()->isRowSelected(5, {}));
    QTest::keyClick(pList, Qt::Key_Home);
    EXPECT_EQ(pList->currentIndex().row(), 0);

    setting.m_ulPola = 0; // no steps: the keys do nothing
    Show(setting);
    QTest::keyClick(pList, Qt::Key_End);
    EXPECT_FALSE(pList->currentIndex().isValid());
}

TEST_F(CKestrixViewTest, PulseOutputShowsNoAnglesAndNoLines)
{
    CSettingData setting = DefaultSetting(17);
    setting.m_outOutput.m_nOutputPort = 1;
    setting.m_outOutput.m_aopOutputPort[0].m_nSync = 1; // the coupling network's choice, not in force
    Show(setting);
    EXPECT_EQ(Field("outputPortValue"), "PULSE OUT");
    EXPECT_EQ(Field("outputLinesValue"), "PULSE OUT");
    EXPECT_EQ(Field("injectionValue"), "");
    EXPECT_EQ(Field("angleValue"), "------");
    // Column 3 is the angle: the step itself must ignore the synchronisation too, not just the
    // summary label.
    EXPECT_EQ(Cell(0, 3), "------");
}

TEST_F(CKestrixViewTest, NoStepsShowAnEmptyListWithNothingSelected)
{
    CSettingData setting = DefaultSetting(1);
    // With no polarity chosen there is nothing to combine the voltages with, so the step list
    // comes out empty.
    setting.m_ulPola = 0;
    Show(setting);
    EXPECT_EQ(Field("polarityValue"), "");
    EXPECT_EQ(pList->model()->rowCount(), 0);
    EXPECT_FALSE(pList->currentIndex().isValid());
}

TEST_F(CKestrixViewTest, TheLargestSettingListsAllItsStepsNumberedInFull)
{
    CSettingData setting = DefaultSetting(1);
    // The voltages are (4800 - 200) / 10 + 1 = 461 and the angles below 0 to 360 by 1, which is
    // 361. With two polarities that makes 461 x 2 x 361 = 332842 steps.
    SetSweep(setting.m_valVolt, {200, 4800, 10});
    setting.m_ulPola = 3;
    setting.m_outOutput.m_aopOutputPort[0].m_nSync = 1;
    SetSweep(setting.m_outOutput.m_aopOutputPort[0].m_valAngle, {0, 360, 1});
    Show(setting);
    ASSERT_EQ(pList->model()->rowCount(), 332842);
    // Numbers are padded to three characters, as in "Step   1"; longer ones must widen the text
    // and not be cut. Row 999 is the first with four digits.
    EXPECT_EQ(Cell(999, 0), "Step 1000");
    EXPECT_EQ(Row(332841), QStringList({"Step 332842", "4800", "-", "360"}));
    pList->scrollToBottom();
    // A point just above the lower edge must fall in the last row, which shows that scrolling
    // really reaches the end of so long a list.
    EXPECT_EQ(pList->rowAt(pList->viewport()->height() - 2), 332841);
}

TEST_F(CKestrixViewTest, TheListFillsTheWindowLeavingItsLeftMarginUnlessTooNarrow)
{
    Show(DefaultSetting(1));
    // The geometry before any resize gives the list's place in the layout; its x is the left
    // margin that the wide window is measured against.
    const QRect designed = pList->geometry();
    const int nMargin = designed.x();
    pView->resize(1200, 900);
    const QSize client = pView->viewport()->size();
    // The top left corner stays. The width leaves the margin on both sides, the height leaves the
    // top offset and one margin below.
    EXPECT_EQ(pList->geometry(), QRect(designed.topLeft(), QSize(client.width() - 2 * nMargin,
                                                                 client.height() - designed.y() - nMargin)));

    const QRect wide = pList->geometry();
    auto* pSettings = pView->findChild<QPushButton*>("settingsButton");
    // This window ends left of the settings button's right edge, too narrow for the designed
    // layout. The list must then keep the width it had and not shrink along.
    pView->resize(pSettings->geometry().right() - nMargin, 900);
    EXPECT_EQ(pList->width(), wide.width());
}

TEST_F(CKestrixViewTest, TestRunsTheExecutionDialogOnFreshStepsWithoutMarkingTheDocument)
{
    Show(DefaultSetting(1));
    // A result and a comment left from an earlier test make it visible whether the steps are
    // generated afresh.
    doc.m_listExecData[0].m_nResult = 2;
    doc.m_listExecData[0].m_strComment = "looked fine";
    QSignalSpy changes(pView.get(), &CKestrixView::SettingChanged);
    CExecData shown;
    user.then([&](QDialog& dialog) {
        // The step is copied while the dialog is open, since the point is what the dialog finds
        // when it starts; a look after the click could not tell when the step was reset.
        shown = doc.m_listExecData.at(0);
        return dialog.result();
    });
    pView->findChild<QPushButton*>("testButton")->click();
    EXPECT_EQ(user.dialogs, QStringList({"execDialog"}));
    EXPECT_EQ(shown.m_nResult, 0);
    EXPECT_EQ(shown.m_strComment, "");
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(CKestrixViewTest, SettingsOkKeepsTheEditedCopyRegeneratesTheStepsAndMarksTheDocument)
{
    Show(DefaultSetting(1));
    // The marked result must be gone after OK, which tells regenerated steps from ones merely
    // kept.
    doc.m_listExecData[0].m_nResult = 2;
    QSignalSpy changes(pView.get(), &CKestrixView::SettingChanged);
    ScriptedUser user;
    user.then([](QDialog& dialog) {
        auto* pPolarity = dialog.findChild<QComboBox*>("polarityCombo");
        // The entry is picked by its text, so the test does not depend on the order of the list. A
        // text that is missing gives index -1 and leaves nothing selected.
        pPolarity->setCurrentIndex(pPolarity->findText("+/-"));
        auto* pOutput = dialog.findChild<QComboBox*>("outputCombo");
        pOutput->setCurrentIndex(pOutput->findText("PULSE OUT"));
        dialog.findChild<QPushButton*>("okButton")->click();
        return dialog.result();
    });
    pView->findChild<QPushButton*>("settingsButton")->click();
    EXPECT_EQ(user.dialogs, QStringList({"settingsDialog"}));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(doc.m_Setting.m_ulPola, 3u);
    EXPECT_EQ(doc.m_Setting.m_outOutput.m_nOutputPort, 1);
    EXPECT_EQ(Field("polarityValue"), "+/-");
    EXPECT_EQ(Field("outputPortValue"), "PULSE OUT");
    // One voltage in two polarities, with no angles on the pulse output, gives two steps.
    ASSERT_EQ(pList->model()->rowCount(), 2);
    EXPECT_EQ(doc.m_listExecData[0].m_nResult, 0);
    EXPECT_EQ(Row(1), QStringList({"Step   2", "500", "-", "------"}));
}

// OK with the setting as it was, and Cancel after a change, change nothing:
// the steps keep their results and the document is not modified.
TEST_F(CKestrixViewTest, SettingsThatChangeNothingLeaveTheDocumentUntouched)
{
    // Each case is a name for the trace and what the user does in the dialog. std::function lets
    // the two different lambdas share one array.
    const std::pair<const char*, std::function<void(QDialog&)>> cases[] = {
        {"OK as it was",
         [](QDialog& dialog) {
             // The polarity has the focus when the dialog opens, so keys go to the first choice
             // without a click.
             EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QComboBox*>("polarityCombo"));
             dialog.findChild<QPushButton*>("okButton")->click();
         }},
        {"Cancel after a change",
         [](QDialog& dialog) {
             auto* pPolarity = dialog.findChild<QComboBox*>("polarityCombo");
             pPolarity->setCurrentIndex(pPolarity->findText("-"));
             dialog.findChild<QPushButton*>("cancelButton")->click();
         }},
    };
    for (const auto& [szCase, act] : cases) {
        SCOPED_TRACE(szCase);
        Show(DefaultSetting(1));
        doc.m_listExecData[0].m_nResult = 2;
        // A full copy, so that the comparison after the dialog covers the whole setting and not
        // only the polarity.
        const CSettingData before = doc.m_Setting;
        QSignalSpy changes(pView.get(), &CKestrixView::SettingChanged);
        // A new user for each case, so its list of dialogs starts empty and must hold exactly one
        // entry.
        ScriptedUser user;
        user.then([&act](QDialog& dialog) {
            act(dialog);
            return dialog.result();
        });
        pView->findChild<QPushButton*>("settingsButton")->click();
        EXPECT_EQ(user.dialogs, QStringList({"settingsDialog"}));
        EXPECT_EQ(changes.size(), 0);
        EXPECT_EQ(doc.m_Setting, before);
        // Had the steps been generated again, this would be 0, as it is after an OK with changes.
        EXPECT_EQ(doc.m_listExecData[0].m_nResult, 2);
        EXPECT_EQ(Field("polarityValue"), "+");
    }
}

// Tab leaves the step list for the buttons; only the arrow keys move in it.
TEST_F(CKestrixViewTest, TabLeavesTheStepList)
{
    CSettingData setting = DefaultSetting(1);
    SetSweep(setting.m_valVolt, {500, 800, 100});
    Show(setting);
    pList->setFocus();
    // Down moves from row 0 to row 1, which has neighbours on both sides, so a Tab or Backtab that
    // moved within the list would show as row 2 or 0.
    QTest::keyClick(pList, Qt::Key_Down);
    for (int nTab = 1; nTab <= 3; ++nTab) {
        // Each round has just taken the focus away, so it is given back first. The second round
        // goes backwards with Backtab, the others forwards.
        pList->setFocus();
        QTest::keyClick(pList, nTab == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
        EXPECT_NE(pView->focusWidget(), pList) << "Tab " << nTab;
        EXPECT_EQ(pList->currentIndex().row(), 1) << "Tab " << nTab;
    }
}

} // namespace
