// The settings dialog as a user drives it: typing into its fields and its
// pages, moving the focus, spins and arrow keys, Enter and Escape, and what
// the working copy holds afterwards.
#include "setup/CSettingsDlg.h"

#include "data/CSettingData.h"
#include "setup/SettingsRules.h"
#include "support/QtPrinters.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The dialog edits the fixture's setting in place, so tests read that member directly while the
// dialog is open. It is declared before pDialog and so outlives it.
class CSettingsDlgTest : public testing::Test
{
protected:
    // Values a test wants shown must be set before this call, except the machine type, which is
    // overwritten here. A repeated call replaces the dialog, so widget pointers taken earlier
    // become invalid, while the setting carries over. The window must be active, because the tests
    // depend on real focus changes to commit fields.
    void Open(uint32_t ulMachineType = 17)
    {
        setting.m_ulMachineType = ulMachineType;
        pDialog = std::make_unique<CSettingsDlg>(setting);
        pDialog->show();
        pDialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pDialog.get()));
    }

    // Several names, such as fixEdit and valueTypeTabs, occur in more than one page, so those need
    // the page to narrow the search. A missing page or widget is recorded as a failure and gives
    // null.
    template <class T> T* Find(const char* pszName, const char* pszPage = nullptr) const
    {
        QWidget* pScope = pszPage ? pDialog->findChild<QWidget*>(pszPage) : pDialog.get();
        T* pWidget = pScope ? pScope->findChild<T*>(pszName) : nullptr;
        EXPECT_NE(pWidget, nullptr) << pszName;
        return pWidget;
    }

    QLineEdit* Edit(const char* pszName, const char* pszPage = nullptr) const
    {
        return Find<QLineEdit>(pszName, pszPage);
    }

    // Selects the field's text and types over it, as a user would.
    static void Type(QLineEdit* pEdit, const QString& strText)
    {
        // Taking the focus makes the previously edited field be left, and so committed. The keys
        // are then sent one at a time, so the field's filter sees each of them, and the new text
        // stays uncommitted.
        pEdit->setFocus(Qt::TabFocusReason);
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strText);
    }

    static void TypeAndLeave(QLineEdit* pEdit, const QString& strText)
    {
        Type(pEdit, strText);
        // Tab moves the focus on, which is what commits the text and re-derives the dependent
        // fields.
        QTest::keyClick(pEdit, Qt::Key_Tab);
    }

    // The dialog's own fields as they read, and as the working copy reads.
    QStringList Shown() const
    {
        // The order must match that of ShowSettingFields, because tests compare this list with
        // Stored entry by entry.
        QStringList shown;
        for (const char* pszName : {"frequencyEdit", "burstPeriodEdit", "pulseEdit", "burstDurationEdit",
                                    "testHoursEdit", "testMinutesEdit", "testSecondsEdit"})
            shown << Edit(pszName)->text();
        return shown;
    }

    // Formats the working copy without going through the widgets, so a difference from Shown means
    // that the fields and the setting have drifted apart.
    QStringList Stored() const
    {
        const FieldTexts texts = ShowSettingFields(setting);
        return QStringList(texts.begin(), texts.end());
    }

    // Clicks the middle of the tab as a user would. Tab 0 is the fixed value, tab 1 the sweep and
    // tab 2 the list.
    void ChooseTab(const char* pszPage, int nTab) const
    {
        auto* pTabs = Find<QTabBar>("valueTypeTabs", pszPage);
        QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(nTab).center());
    }

    static void Choose(QComboBox* pCombo, const QString& strText)
    {
        // An unknown text gives index -1, which clears the selection, so the text must match an
        // entry exactly, down to the two spaces in "THREE  PHASE".
        pCombo->setCurrentIndex(pCombo->findText(strText));
    }

    CSettingData setting;
    std::unique_ptr<CSettingsDlg> pDialog;
};

TEST_F(CSettingsDlgTest, OpensWithTheSettingInItsFields)
{
    setting.m_ulPola = 0;
    // 3725 s is 1 h 2 min 5 s, which the three time fields show. With both polarities there are
    // two steps, so the summary gives 7450 s, or 2 h 04 m 10 s.
    setting.m_lTestTime = 3725;
    Open();
    const QStringList shown = {Find<QComboBox>("polarityCombo")->currentText(), Edit("frequencyEdit")->text(),
                               Edit("burstPeriodEdit")->text(), Edit("pulseEdit")->text(),
                               Edit("burstDurationEdit")->text(), Edit("testHoursEdit")->text(),
                               Edit("testMinutesEdit")->text(), Edit("testSecondsEdit")->text(),
                               Edit("fixEdit", "voltagePage")->text(), Find<QComboBox>("outputCombo")->currentText()};
    EXPECT_EQ(shown, QStringList({"+/-", "5.0", "300", "75", "15.00", "1", "2", "5", "500", "CDN"}));
    EXPECT_EQ(setting.m_ulPola, 3u); // a polarity of neither bit is stored as both
    EXPECT_EQ(Edit("frequencyEdit")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(Find<QLabel>("execSummary")->text(), "Steps: 2    Total test time: 2 h 04 m 10 s");
    // Read by screen readers as it stands, and as it follows the setting.
    QAccessibleInterface* pSummary = QAccessible::queryAccessibleInterface(Find<QLabel>("execSummary"));
    EXPECT_EQ(pSummary->text(QAccessible::Name), "Steps: 2    Total test time: 2 h 04 m 10 s");
    // One polarity leaves one step and halves the total to 3725 s. The accessible interface
    // fetched earlier must report the new text without being queried again.
    Find<QComboBox>("polarityCombo")->setCurrentIndex(0);
    EXPECT_EQ(pSummary->text(QAccessible::Name), "Steps: 1    Total test time: 1 h 02 m 05 s");
}

TEST_F(CSettingsDlgTest, TypingIsFilteredAndLeavingTheFieldCommitsIt)
{
    Open();
    QLineEdit* pFreq = Edit("frequencyEdit");
    // The comma, the space and the letters are dropped and "15" is left. It is read as kHz and
    // stored as 15000 Hz, at which the 75 pulses take 5.00 ms.
    Type(pFreq, "1,5 kHz");
    EXPECT_EQ(pFreq->text(), "15");
    QTest::keyClick(pFreq, Qt::Key_Tab);
    EXPECT_EQ(setting.m_valFreq.m_lValue, 15000);
    EXPECT_EQ(Edit("burstDurationEdit")->text(), "5.00");

    // A newly typed point replaces the one already there: "1.2" followed by "." becomes "12.",
    // with the cursor kept behind the new point at position 3.
    Type(pFreq, "1.2");
    QTest::keyClick(pFreq, Qt::Key_End);
    QTest::keyClicks(pFreq, ".");
    EXPECT_EQ(pFreq->text(), "12.");
    EXPECT_EQ(pFreq->cursorPosition(), 3);
}

TEST_F(CSettingsDlgTest, EachBurstFieldReDerivesTheOthersWhenLeft)
{
    struct Case {
        const char* edit;
        const char* typed;
        QStringList shown; // frequency, period, pulses, duration
    };
    // At 0.5 kHz, 75 pulses take 150 ms. A period of 5 is raised to 10 ms, which the 15 ms burst
    // no longer fits, and 10 pulses of 0.2 ms remain. 1000 pulses are cut to 300, or 60 ms at 5
    // kHz. A duration of 500 ms would need 2500 pulses and meets the same limit.
    const Case cases[] = {
        {"frequencyEdit", "0.5", {"0.50", "300", "75", "150.00"}},
        {"burstPeriodEdit", "5", {"5.0", "10", "10", "2.00"}},
        {"pulseEdit", "1000", {"5.0", "300", "300", "60.00"}},
        {"burstDurationEdit", "500", {"5.0", "300", "300", "60.00"}},
    };
    for (const Case& c : cases) {
        // Each case starts from the defaults, so no case sees values derived in the one before.
        setting = CSettingData();
        Open();
        TypeAndLeave(Edit(c.edit), c.typed);
        const QStringList shown = {Edit("frequencyEdit")->text(), Edit("burstPeriodEdit")->text(),
                                   Edit("pulseEdit")->text(), Edit("burstDurationEdit")->text()};
        EXPECT_EQ(shown, c.shown) << c.edit;
        EXPECT_EQ(CSettingData::FormatRangeValue(setting.m_aRange[CSettingData::RANGE_PULSE], setting.m_lPalseCount),
                  c.shown[2]);
    }
}

TEST_F(CSettingsDlgTest, TheBurstKeepsAPulseAndEndsBeforeItsPeriod)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> typed; // into which edit, what
        QStringList shown; // frequency, period, pulses, duration
    };
    // The burst must end strictly before the period does, and the field edited last gives way. One
    // pulse at 0.1 kHz takes 10 ms, so a period of 10 typed afterwards becomes 11. With the period
    // typed first, the frequency rises to 0.11 kHz, or 9.09 ms. At 0.5 kHz a pulse takes 2 ms: 150
    // of them would fill the 300 ms exactly, so 149 are kept.
    const Case cases[] = {
        {{{"frequencyEdit", "0.1"}, {"burstPeriodEdit", "10"}}, {"0.10", "11", "1", "10.00"}},
        {{{"burstPeriodEdit", "10"}, {"frequencyEdit", "0.1"}}, {"0.11", "10", "1", "9.09"}},
        {{{"frequencyEdit", "0.5"}, {"pulseEdit", "299"}}, {"0.50", "300", "149", "298.00"}},
        {{{"frequencyEdit", "0.5"}, {"burstDurationEdit", "598"}}, {"0.50", "300", "149", "298.00"}},
    };
    for (const Case& c : cases) {
        setting = CSettingData();
        Open();
        for (const auto& [pszEdit, pszText] : c.typed)
            TypeAndLeave(Edit(pszEdit), pszText);
        Find<QPushButton>("okButton")->click();
        EXPECT_EQ(Shown().mid(0, 4), c.shown) << c.typed.back().first;
        EXPECT_EQ(Shown(), Stored());
        // The duration is stored in microseconds and the period in milliseconds, hence the factor
        // of 1000.
        EXPECT_LT(setting.m_lBurstDura, setting.m_lBurstPeriod * 1000);
    }
}

TEST_F(CSettingsDlgTest, LeavingAFieldWithoutTypingChangesNothing)
{
    setting.m_valFreq.m_lValue = 7000;
    setting.m_lBurstDura = 10714;
    Open();
    QLineEdit* pDuration = Edit("burstDurationEdit");
    EXPECT_EQ(pDuration->text(), "10.71"); // 75 pulses of 7 kHz take 10.714 ms
    // The shown text is rounded, so committing it unasked would lose a pulse. Leaving the field
    // without typing must therefore not commit.
    pDuration->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pDuration, Qt::Key_Tab);
    EXPECT_EQ(setting.m_lPalseCount, 75);
    // The same text counts as an edit once it is typed: 10.71 ms at 7 kHz is 74.97 pulses, cut to
    // 74, and those take 10.57 ms.
    TypeAndLeave(pDuration, "10.71");
    EXPECT_EQ(setting.m_lPalseCount, 74);
    EXPECT_EQ(pDuration->text(), "10.57");
}

// A spin click or arrow key after typing: what was typed is committed, then
// stepped, and OK keeps what the fields show.
TEST_F(CSettingsDlgTest, AStepGoesFromWhatWasTypedCommittedFirst)
{
    struct Case {
        const char* edit;
        const char* typed;
        const char* arrow; // nullptr: the Down key in the edit
        QStringList shown; // frequency, period, pulses, duration, h, m, s
    };
    // Hours of 99 are first cut to 9, then the other time field steps from the default of one
    // minute. 5000 pulses are first cut to the 149 that fit into 300 ms at 0.5 kHz, and Down then
    // gives 148, or 296 ms. At 1900 kHz the 75 pulses take about 0.039 ms, shown as 0.04.
    const Case cases[] = {
        {"testHoursEdit", "99", "testMinutesEditUp", {"0.50", "300", "75", "150.00", "9", "2", "0"}},
        {"testHoursEdit", "999999", "testSecondsEditUp", {"0.50", "300", "75", "150.00", "9", "1", "1"}},
        {"pulseEdit", "5000", nullptr, {"0.50", "300", "148", "296.00", "0", "1", "0"}},
        {"frequencyEdit", "2500", nullptr, {"1900", "300", "75", "0.04", "0", "1", "0"}},
    };
    for (const Case& c : cases) {
        setting = CSettingData();
        Open();
        TypeAndLeave(Edit("frequencyEdit"), "0.5");
        QLineEdit* pEdit = Edit(c.edit);
        Type(pEdit, c.typed);
        // A spin button takes no focus, so clicking one does not make the typed field lose it. The
        // step itself has to commit the pending text, even when the arrow belongs to a different
        // field.
        if (c.arrow)
            QTest::mouseClick(Find<QToolButton>(c.arrow), Qt::LeftButton);
        else
            QTest::keyClick(pEdit, Qt::Key_Down);
        Find<QPushButton>("okButton")->click();
        EXPECT_EQ(Shown(), c.shown) << c.edit << ' ' << c.typed;
        EXPECT_EQ(Stored(), c.shown) << c.edit << ' ' << c.typed;
    }
}

// A screen reader or voice control sets the whole text: committed when the
// field is left, or by OK when the focus was elsewhere.
TEST_F(CSettingsDlgTest, AnEditMadeThroughAccessibilityCountsAsTyped)
{
    struct Case {
        const char* page; // nullptr: the dialog's own fields
        const char* edit;
        const char* text;
        const char* shown;
        int32_t (*stored)(const CSettingData&);
        int32_t lStored;
    };
    // The limits are those for typed text: 300 pulses, 9 hours and 4800. Only the hours are
    // replaced, so the default minute stays in the stored time, which gives 9 * 3600 + 60.
    const Case cases[] = {
        {nullptr, "pulseEdit", "5000", "300", [](const CSettingData& s) { return s.m_lPalseCount; }, 300},
        {nullptr, "testHoursEdit", "99", "9", [](const CSettingData& s) { return s.m_lTestTime; }, 9 * 3600 + 60},
        {"voltagePage", "fixEdit", "9000", "4800", [](const CSettingData& s) { return s.m_valVolt.m_lValue; }, 4800},
    };
    for (const bool bFocused : {true, false}) {
        for (const Case& c : cases) {
            setting = CSettingData();
            Open();
            QLineEdit* pEdit = Edit(c.edit, c.page);
            QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pEdit);
            if (bFocused) {
                pEdit->setFocus(Qt::TabFocusReason);
                pAccessible->editableTextInterface()->replaceText(0, pEdit->text().size(), c.text);
                QTest::keyClick(pEdit, Qt::Key_Tab);
            } else {
                // The field never had the focus here, so no focus loss will commit the text, and
                // OK has to pick it up.
                pAccessible->setText(QAccessible::Value, c.text);
                Find<QPushButton>("okButton")->click();
            }
            EXPECT_EQ(pEdit->text(), QString::fromLatin1(c.shown)) << c.edit << (bFocused ? " focused" : "");
            EXPECT_EQ(c.stored(setting), c.lStored) << c.edit << (bFocused ? " focused" : "");
        }
    }
}

// Values a file may hold, which committing would change: tabbing through
// every field without typing, then OK, leaves them all as they were.
TEST_F(CSettingsDlgTest, TabbingThroughUntouchedFieldsChangesNothing)
{
    // Several of these would not survive a commit. 100000 s is over 27 hours, although the hours
    // field stops at 9, the sweep starts above its end, and the duration does not match 299 pulses
    // at 5050 Hz.
    setting.m_valFreq.m_lValue = 5050;
    setting.m_lPalseCount = 299;
    setting.m_lBurstPeriod = 305;
    setting.m_lBurstDura = 12345;
    setting.m_lTestTime = 100000;
    setting.m_valVolt.m_nValueType = CSettingData::VALUE_SWEEP;
    setting.m_valVolt.m_lStart = 4000;
    setting.m_valVolt.m_lEnd = 3000;
    // With synchronisation on, the angle fields are enabled, so Tab passes through them as well.
    setting.m_outOutput.m_aopOutputPort[0].m_nSync = 1;
    setting.m_outOutput.m_aopOutputPort[0].m_valAngle.m_lStart = -90; // shown without its sign
    setting.m_outOutput.m_aopOutputPort[0].m_valAngle.m_lStep = 0;
    // Open would assign this value anyway. Setting it before the copy is taken keeps it from
    // showing up as a difference at the end.
    setting.m_ulMachineType = 17;
    const CSettingData before = setting;
    Open();
    QWidget* pOk = Find<QWidget>("okButton");
    pOk->setFocus(Qt::TabFocusReason);
    int nTabs = 0;
    // Tabs round the dialog until the focus is back on OK. The limit of 100 ends the loop if it
    // never returns, and the count checked afterwards shows that the round really passed through
    // the fields.
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    } while (QApplication::focusWidget() != pOk && ++nTabs < 100);
    EXPECT_GT(nTabs, 20);
    QTest::keyClick(pOk, Qt::Key_Space);
    EXPECT_EQ(pDialog->result(), QDialog::Accepted);
    EXPECT_EQ(setting, before);
}

TEST_F(CSettingsDlgTest, SpinsAndArrowKeysStepTheirField)
{
    Open();
    QLineEdit* pFreq = Edit("frequencyEdit");
    pFreq->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pFreq, Qt::Key_Up);
    EXPECT_EQ(pFreq->text(), "5.1");
    EXPECT_EQ(setting.m_valFreq.m_lValue, 5100);
    // One step of the duration is one pulse, so the pulse count goes from 75 to 76.
    QTest::mouseClick(Find<QToolButton>("burstDurationEditUp"), Qt::LeftButton);
    EXPECT_EQ(Edit("pulseEdit")->text(), "76");
    EXPECT_TRUE(pFreq->hasFocus()); // a spin takes no focus

    QLineEdit* pMinutes = Edit("testMinutesEdit");
    // Committing 0 minutes would leave a test time of zero, which is raised to 1 s. The step down
    // then finds the minutes already at 0 and changes nothing.
    Type(pMinutes, "0");
    QTest::keyClick(pMinutes, Qt::Key_Down);
    EXPECT_EQ(QStringList({Edit("testHoursEdit")->text(), pMinutes->text(), Edit("testSecondsEdit")->text()}),
              QStringList({"0", "0", "1"}));
    EXPECT_EQ(setting.m_lTestTime, 1);
}

TEST_F(CSettingsDlgTest, TheVoltagePagesEditTheirMembersAndKeepTheOthers)
{
    Open();
    // A value that is too low is raised to the minimum of 200, just as one that is too high is cut
    // to 4800.
    TypeAndLeave(Edit("fixEdit", "voltagePage"), "100");
    EXPECT_EQ(Edit("fixEdit", "voltagePage")->text(), "200");
    ChooseTab("voltagePage", 1);
    EXPECT_EQ(setting.m_valVolt.m_nValueType, CSettingData::VALUE_SWEEP);
    TypeAndLeave(Edit("endEdit", "voltagePage"), "4795");
    // A step is 10, so going up from 4795 would pass 4800. The step is not taken at all, and the
    // value is not moved to the limit either.
    QTest::mouseClick(Find<QToolButton>("endEditUp", "voltagePage"), Qt::LeftButton);
    EXPECT_EQ(Edit("endEdit", "voltagePage")->text(), "4795");
    // The start is limited by the current end, not just by the range, so 5000 becomes 4795.
    TypeAndLeave(Edit("startEdit", "voltagePage"), "5000");
    EXPECT_EQ(Edit("startEdit", "voltagePage")->text(), "4795");
    // Switching the type changes only which members are in use. The fixed value of 200 and both
    // sweep ends must still be there.
    ChooseTab("voltagePage", 0);
    EXPECT_EQ(setting.m_valVolt.m_nValueType, CSettingData::VALUE_FIX);
    EXPECT_EQ(setting.m_valVolt.m_lValue, 200);
    EXPECT_EQ(setting.m_valVolt.m_lStart, 4795);
    EXPECT_EQ(setting.m_valVolt.m_lEnd, 4795);
}

// In the value pages too, a step goes from what was typed, committed first.
TEST_F(CSettingsDlgTest, AValuePageStepGoesFromWhatWasTypedCommittedFirst)
{
    struct Case {
        const char* page;
        int nTab;
        const char* edit;
        const char* typed;
        const char* arrow; // nullptr: the Down key in the edit
        const char* shown;
    };
    const Case cases[] = {
        {"voltagePage", 1, "endEdit", "9000", nullptr, "4790"},      // 4800, then down
        {"voltagePage", 2, "listEdit1", "9000", "listEdit1Down", "4790"},
        {"anglePage", 1, "startEdit", "400", nullptr, "269"},        // END 270, then down
    };
    for (const Case& c : cases) {
        setting = CSettingData();
        // The angle page accepts typing only while synchronised, which its case needs. The voltage
        // cases are not affected.
        setting.m_outOutput.m_aopOutputPort[0].m_nSync = 1;
        Open();
        ChooseTab(c.page, c.nTab);
        QLineEdit* pEdit = Edit(c.edit, c.page);
        Type(pEdit, c.typed);
        if (c.arrow)
            QTest::mouseClick(Find<QToolButton>(c.arrow, c.page), Qt::LeftButton);
        else
            QTest::keyClick(pEdit, Qt::Key_Down);
        EXPECT_EQ(pEdit->text(), QString::fromLatin1(c.shown)) << c.page << ' ' << c.edit;
    }
    // The setting is reset for each case, so after the loop it holds the result of the last one,
    // the angle start.
    EXPECT_EQ(setting.m_outOutput.m_aopOutputPort[0].m_valAngle.m_lStart, 269);
}

TEST_F(CSettingsDlgTest, AllTenListEntriesAreShownAndEdited)
{
    for (int i = 0; i < CSettingData::kListSize; ++i)
        setting.m_valVolt.m_alValue[i] = 1000 + 100 * i;
    // The array counts from 0 and the widget names from 1, so entry 7 is listUse8.
    setting.m_valVolt.m_abUse[7] = 1;
    setting.m_valVolt.m_nValueType = CSettingData::VALUE_VARIABLE;
    Open();
    QStringList shown;
    for (int r = 1; r <= CSettingData::kListSize; ++r)
        shown << Edit(qPrintable(QStringLiteral("listEdit%1").arg(r)), "voltagePage")->text();
    EXPECT_EQ(shown, QStringList({"1000", "1100", "1200", "1300", "1400", "1500", "1600", "1700", "1800", "1900"}));
    EXPECT_TRUE(Find<QCheckBox>("listUse8", "voltagePage")->isChecked());
    EXPECT_EQ(Find<QLabel>("execSummary")->text(), "Steps: 2    Total test time: 0 h 02 m 00 s");

    // An entry can be edited while its box is not ticked, and it is limited and stored all the
    // same.
    TypeAndLeave(Edit("listEdit10", "voltagePage"), "9000");
    EXPECT_EQ(setting.m_valVolt.m_alValue[9], 4800);
    // Ticking entry 10 and unticking entry 8 swaps one used entry for another, so the summary
    // stays at 2 steps.
    Find<QCheckBox>("listUse10", "voltagePage")->click();
    Find<QCheckBox>("listUse8", "voltagePage")->click();
    EXPECT_EQ(setting.m_valVolt.m_abUse[9], 1);
    EXPECT_EQ(setting.m_valVolt.m_abUse[7], 0);
    EXPECT_EQ(Find<QLabel>("execSummary")->text(), "Steps: 2    Total test time: 0 h 02 m 00 s");
}

TEST_F(CSettingsDlgTest, EnterInTheLastListRowCommitsItAndScrollsBackToTheFirst)
{
    setting.m_valVolt.m_nValueType = CSettingData::VALUE_VARIABLE;
    Open();
    auto* pScroll = Find<QScrollArea>("listScroll", "voltagePage");
    // Scrolls to the end first, so that Enter has to bring the first row back. Focus alone would
    // not prove that, which is why the row's position in the viewport is checked too.
    pScroll->verticalScrollBar()->setValue(pScroll->verticalScrollBar()->maximum());
    QLineEdit* pLast = Edit("listEdit10", "voltagePage");
    Type(pLast, "300");
    QTest::keyClick(pLast, Qt::Key_Return);
    EXPECT_EQ(setting.m_valVolt.m_alValue[9], 300);
    auto* pFirst = Find<QCheckBox>("listUse1", "voltagePage");
    EXPECT_TRUE(pFirst->hasFocus());
    EXPECT_TRUE(pScroll->viewport()->rect().contains(pFirst->mapTo(pScroll->viewport(), QPoint(0, 0))));
}

TEST_F(CSettingsDlgTest, TheOutputChoiceIsStoredAndOpensItsPage)
{
    Open();
    auto* pCdn = Find<QWidget>("cdnPage");
    auto* pPulse = Find<QWidget>("pulsePage");
    EXPECT_TRUE(pCdn->isVisible());
    EXPECT_FALSE(pPulse->isVisible());
    Choose(Find<QComboBox>("outputCombo"), "PULSE OUT");
    EXPECT_EQ(setting.m_outOutput.m_nOutputPort, 1);
    EXPECT_FALSE(pCdn->isVisible());
    EXPECT_TRUE(pPulse->isVisible());
    EXPECT_EQ(Find<QLabel>("outputPair", "pulsePage")->text(), "HOT  -  COM");

    // Reopens on the same setting, so the chosen page must come from what was stored. The page
    // pointers above belong to the dialog just replaced, hence the new lookups.
    Open();
    EXPECT_EQ(Find<QComboBox>("outputCombo")->currentText(), "PULSE OUT");
    EXPECT_TRUE(Find<QWidget>("pulsePage")->isVisible());
    EXPECT_FALSE(Find<QWidget>("cdnPage")->isVisible());
}

TEST_F(CSettingsDlgTest, LineBoxesFollowTheConfigurationAndKeepEachOnesLines)
{
    Open(17);
    // Lists only the visible boxes, each with "+" when ticked and "-" when not. A box's position
    // does not fix its line: lineBox1 is N with a single phase, while with three phases N is
    // lineBox3.
    const auto boxes = [this] {
        QStringList ticked;
        for (int i = 0; i < 5; ++i) {
            auto* pBox = Find<QCheckBox>(qPrintable(QStringLiteral("lineBox%1").arg(i)), "cdnPage");
            if (pBox->isVisible())
                ticked << pBox->text() + (pBox->isChecked() ? "+" : "-");
        }
        return ticked;
    };
    EXPECT_EQ(boxes(), QStringList({"L1+", "N+", "PE-"}));
    auto* pPhase = Find<QComboBox>("phaseCombo", "cdnPage");
    Choose(pPhase, "THREE  PHASE");
    EXPECT_EQ(boxes(), QStringList({"L1+", "L2+", "L3+", "N+", "PE-"}));
    EXPECT_EQ(Find<QCheckBox>("lineBox3", "cdnPage")->accessibleName(), "EUT LINE OUTPUT N");
    // PE was the only one of the five lines still off, so ticking it sets all five bits: 1 + 2 + 4
    // + 8 + 16 = 31.
    Find<QCheckBox>("lineBox4", "cdnPage")->click();
    EXPECT_EQ(setting.m_outOutput.m_aopOutputPort[0].m_aulInjBit[1], 31u);
    // Each phase choice has its own element of m_aulInjBit, so PE ticked under three phase must
    // not appear here. Clearing L1 and N below then gives 0, as having no line selected is
    // allowed.
    Choose(pPhase, "SINGLE PHASE");
    EXPECT_EQ(boxes(), QStringList({"L1+", "N+", "PE-"}));
    Find<QCheckBox>("lineBox0", "cdnPage")->click();
    Find<QCheckBox>("lineBox1", "cdnPage")->click();
    EXPECT_EQ(setting.m_outOutput.m_aopOutputPort[0].m_aulInjBit[0], 0u);
    EXPECT_EQ(setting.m_outOutput.m_aopOutputPort[0].m_nDetail, 0);

    // Stores the three phase choice, then opens for a model that offers a single entry. The dialog
    // must bring the stored index back to 0 as it opens.
    setting.m_outOutput.m_aopOutputPort[0].m_nDetail = 1;
    Open(1); // a model without three phase
    EXPECT_EQ(Find<QComboBox>("phaseCombo", "cdnPage")->count(), 1);
    EXPECT_EQ(setting.m_outOutput.m_aopOutputPort[0].m_nDetail, 0);
}

TEST_F(CSettingsDlgTest, TheAngleIsGreyedOutWhileAsynchronous)
{
    Open();
    auto* pAngle = Edit("fixEdit", "anglePage");
    auto* pTabs = Find<QTabBar>("valueTypeTabs", "anglePage");
    EXPECT_FALSE(pAngle->isEnabled());
    // Only the value is locked while asynchronous. The tabs stay usable, so the value type can be
    // chosen beforehand.
    EXPECT_TRUE(pTabs->isEnabled());
    ChooseTab("anglePage", 0);
    EXPECT_EQ(setting.m_outOutput.m_aopOutputPort[0].m_valAngle.m_nValueType, CSettingData::VALUE_FIX);
    Choose(Find<QComboBox>("syncCombo", "cdnPage"), "SYNC");
    EXPECT_EQ(setting.m_outOutput.m_aopOutputPort[0].m_nSync, 1);
    EXPECT_TRUE(pAngle->isEnabled());
    // The fixed angle is limited to 360, and the field has become editable without reopening the
    // dialog.
    TypeAndLeave(pAngle, "400");
    EXPECT_EQ(setting.m_outOutput.m_aopOutputPort[0].m_valAngle.m_lValue, 360);
}

TEST_F(CSettingsDlgTest, EnterInAPageMovesOnAndEscapeDoesNothing)
{
    Open();
    ChooseTab("voltagePage", 1);
    QLineEdit* pStart = Edit("startEdit", "voltagePage");
    Type(pStart, "1000");
    QTest::keyClick(pStart, Qt::Key_Return);
    EXPECT_EQ(setting.m_valVolt.m_lStart, 1000);
    EXPECT_TRUE(Edit("endEdit", "voltagePage")->hasFocus());
    // The dialog has to be still open after this Escape, as the steps below go on using its pages.
    QTest::keyClick(Edit("endEdit", "voltagePage"), Qt::Key_Escape);

    QLineEdit* pFix = Edit("fixEdit", "voltagePage");
    ChooseTab("voltagePage", 0);
    Type(pFix, "1234");
    QTest::keyClick(pFix, Qt::Key_Enter); // the page's only field commits in place
    EXPECT_EQ(setting.m_valVolt.m_lValue, 1234);

    QComboBox* pSync = Find<QComboBox>("syncCombo", "cdnPage");
    pSync->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pSync, Qt::Key_Return);
    QTest::keyClick(pSync, Qt::Key_Escape);
    // Visibility is the telling check: QDialog::Rejected is 0 as well, so the result alone could
    // not tell a cancelled dialog from one still open.
    EXPECT_TRUE(pDialog->isVisible());
    EXPECT_EQ(pDialog->result(), 0);
}

TEST_F(CSettingsDlgTest, EnterOnTheDialogsOwnFieldCommitsItAndIsOk)
{
    Open();
    QLineEdit* pPulse = Edit("pulseEdit");
    Type(pPulse, "7");
    QTest::keyClick(pPulse, Qt::Key_Return);
    EXPECT_EQ(pDialog->result(), QDialog::Accepted);
    EXPECT_EQ(setting.m_lPalseCount, 7);
    // 7 pulses at 5 kHz take 1.4 ms, stored as 1400 microseconds. The commit must therefore also
    // derive the duration before the dialog closes.
    EXPECT_EQ(setting.m_lBurstDura, 1400);
}

TEST_F(CSettingsDlgTest, EscapeOnTheDialogsOwnControlIsCancel)
{
    Open();
    QComboBox* pPolarity = Find<QComboBox>("polarityCombo");
    pPolarity->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pPolarity, Qt::Key_Escape);
    EXPECT_EQ(pDialog->result(), QDialog::Rejected);
    EXPECT_FALSE(pDialog->isVisible());
}

TEST_F(CSettingsDlgTest, OkCommitsWhatIsStillBeingTyped)
{
    Open();
    // Moving on to the minutes commits the seconds, but the minutes are still pending when OK is
    // clicked, and click() moves no focus. Once OK commits them the time would be zero, so it
    // becomes 1 s.
    Type(Edit("testSecondsEdit"), "0");
    Type(Edit("testMinutesEdit"), "0");
    Find<QPushButton>("okButton")->click();
    EXPECT_EQ(setting.m_lTestTime, 1);
}

// Every input, in the order of the Tab key, by the name a screen reader reads.
TEST_F(CSettingsDlgTest, TabOrderFollowsTheTemplatesAndEveryInputIsNamed)
{
    // The angle inputs are disabled while asynchronous and would then be missing from the list.
    setting.m_outOutput.m_aopOutputPort[0].m_nSync = 1;
    Open();
    QStringList names;
    QWidget* pWidget = Find<QWidget>("okButton");
    // The focus chain is a ring, so the walk ends when it is back at OK. It also holds widgets Tab
    // would skip, which the condition filters out: hidden, disabled or without tab focus.
    do {
        if (pWidget->isVisible() && pWidget->isEnabled() && (pWidget->focusPolicy() & Qt::TabFocus)) {
            // A button's name is its text; the inputs carry theirs.
            QString strName = pWidget->accessibleName();
            if (strName.isEmpty() && qobject_cast<QPushButton*>(pWidget))
                strName = QAccessible::queryAccessibleInterface(pWidget)->text(QAccessible::Name);
            // An input without a name is listed by its object name and a question mark, so a
            // failure shows which one it is.
            names << (strName.isEmpty() ? pWidget->objectName() + "?" : strName);
        }
        pWidget = pWidget->nextInFocusChain();
    } while (pWidget != Find<QWidget>("okButton"));
    EXPECT_EQ(names, QStringList({"OK", "Cancel", "POLARITY", "VOLTAGE value type", "VOLTAGE", "FREQUENCY", "BURST PERIOD",
                                  "PULSE", "BURST DURATION", "TEST TIME h", "TEST TIME m", "TEST TIME s", "OUTPUT",
                                  "PHASE", "EUT LINE OUTPUT L1", "EUT LINE OUTPUT N", "EUT LINE OUTPUT PE",
                                  "LINE SYNC", "ANGLE value type", "ANGLE START", "ANGLE END", "ANGLE STEP"}));
}

// A value type's tab is read with the value it types: "VOLTAGE Sweep", not "Sweep".
TEST_F(CSettingsDlgTest, EachValueTypeTabIsNamedWithItsValue)
{
    Open();
    for (const char* szPage : {"voltagePage", "anglePage"}) {
        QAccessibleInterface* pTabs = QAccessible::queryAccessibleInterface(Find<QTabBar>("valueTypeTabs", szPage));
        QStringList names;
        for (int nTab = 0; nTab < pTabs->childCount(); ++nTab)
            names << pTabs->child(nTab)->text(QAccessible::Name);
        // Comparing with a QLatin1String compares the characters. Two plain char pointers would
        // compare their addresses.
        const QString strValue = szPage == QLatin1String("voltagePage") ? "VOLTAGE" : "ANGLE";
        EXPECT_TRUE(names.contains(strValue + " Fix")) << names.join('|').toStdString();
        EXPECT_TRUE(names.contains(strValue + " Sweep")) << names.join('|').toStdString();
    }
}

// A value is heard whole from the description, which follows what is typed
// and chosen.
TEST_F(CSettingsDlgTest, EachValueIsInItsDescription)
{
    Open();
    QLineEdit* pVoltage = Edit("fixEdit", "voltagePage");
    auto* pPolarity = Find<QComboBox>("polarityCombo");
    EXPECT_EQ(pVoltage->accessibleDescription(), pVoltage->text());
    EXPECT_EQ(pPolarity->accessibleDescription(), pPolarity->currentText());
    // The text is typed but not committed, so the description has to follow each key and not wait
    // for the field to be left.
    Type(pVoltage, "750");
    EXPECT_EQ(pVoltage->accessibleDescription(), "750");
    pPolarity->setFocus();
    QTest::keyClick(pPolarity, Qt::Key_Down);
    EXPECT_EQ(pPolarity->accessibleDescription(), pPolarity->currentText());
    // Two empty strings would pass the comparison above, so the description must also hold
    // something.
    EXPECT_FALSE(pPolarity->accessibleDescription().isEmpty());
}

} // namespace
