// The settings dialog's rules without a window: the numeric filter, the
// burst shape, the test time and the step summary.
#include "setup/NumericFilter.h"
#include "setup/SettingsRules.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// What the fields show after typing strText into one of them and leaving it.
struct Burst {
    int32_t lFreq, lPulses, lPeriod;
};

CSettingData WithBurst(Burst burst)
{
    CSettingData setting;
    setting.m_valFreq.m_lValue = burst.lFreq;
    setting.m_lPalseCount = burst.lPulses;
    setting.m_lBurstPeriod = burst.lPeriod;
    return setting;
}

FieldTexts Typed(const CSettingData& setting, SettingField field, const QString& strText)
{
    FieldTexts texts = ShowSettingFields(setting);
    texts[field] = strText;
    return texts;
}

void Commit(CSettingData& setting, SettingField field, const QString& strText)
{
    CommitSettingField(setting, field, Typed(setting, field, strText));
}

void Step(CSettingData& setting, SettingField field, bool bUp)
{
    StepSettingField(setting, field, bUp);
}

// Frequency, pulses and duration as the fields show them.
QStringList BurstShown(const CSettingData& setting)
{
    const FieldTexts texts = ShowSettingFields(setting);
    return {texts[FIELD_FREQ], texts[FIELD_PULSE], texts[FIELD_DURA], texts[FIELD_PERIOD]};
}

TEST(NumericFilterTest, KeepsDigitsAndTheDecimalPointLastTyped)
{
    struct Case {
        const char* text;
        int nCaret;
        const char* filtered;
        int nFilteredCaret;
    };
    const Case cases[] = {
        {"1,5", 3, "15", 2},       // a pasted comma goes, the caret with it
        {" 1.5 kHz", 8, "1.5", 3}, // blanks and units cannot be typed
        {"-20", 1, "20", 0},       // nor a sign
        {"1.2.3", 4, "12.3", 3},   // a second point typed moves the point there
        {"1..5", 3, "1.5", 2},
        {"1.25", 4, "1.25", 4},    // nothing to filter
        {"1.2.", 2, "1.2", 2},     // the caret is not after a point: the first one stays
    };
    for (const Case& c : cases) {
        const QString strFiltered = FilterNumericText(c.text, c.nCaret);
        EXPECT_EQ(strFiltered, c.filtered) << c.text;
        EXPECT_EQ(FilteredCaret(c.text, strFiltered, c.nCaret), c.nFilteredCaret) << c.text;
    }
}

TEST(SettingsRulesTest, TheFrequencyIsHeldToTheResolutionOfItsSizeAndClamped)
{
    struct Case {
        const char* typed;
        const char* shown;
        int32_t lFreq;
    };
    const Case cases[] = {
        {"15", "15", 15000},   {"0.05", "0.10", 100},   {"2500", "2000", 2000000}, {"12.34", "12", 12000},
        {"1.234", "1.2", 1200}, {"0.555", "0.55", 550}, {"555.5", "550", 550000},  {"1555", "1500", 1500000},
        {"", "0.10", 100},
    };
    for (const Case& c : cases) {
        CSettingData setting;
        Commit(setting, FIELD_FREQ, c.typed);
        EXPECT_EQ(ShowSettingField(setting, FIELD_FREQ), c.shown) << c.typed;
        EXPECT_EQ(setting.m_valFreq.m_lValue, c.lFreq) << c.typed;
    }
}

TEST(SettingsRulesTest, FrequencyStepsGoByTheMagnitudeOnTheirSide)
{
    struct Case {
        const char* typed; // committed first, as the field holds it
        bool bUp;
        const char* shown;
    };
    const Case cases[] = {
        {"10", false, "9.9"}, {"10", true, "11"},     {"1", false, "0.99"},    {"0.99", true, "1.0"},
        {"0.1", false, "0.10"}, {"2000", true, "2000"}, {"1000", false, "990"},
    };
    for (const Case& c : cases) {
        CSettingData setting = WithBurst({5000, 1, 300});
        Commit(setting, FIELD_FREQ, c.typed);
        Step(setting, FIELD_FREQ, c.bUp);
        EXPECT_EQ(ShowSettingField(setting, FIELD_FREQ), c.shown) << c.typed << (c.bUp ? " up" : " down");
    }
}

// A setting opened from a file shows its frequency with the decimals of its
// size, whatever the field showed last; its steps go on from there.
TEST(SettingsRulesTest, AnOpenedFrequencyShowsTheDecimalsOfItsSize)
{
    struct Case {
        int32_t lFreq;
        const char* shown;
        const char* up;
    };
    const Case cases[] = {
        {550, "0.55", "0.56"}, {110, "0.11", "0.12"}, {990, "0.99", "1.0"},
        {1500, "1.5", "1.6"},  {5000, "5.0", "5.1"},  {100000, "100", "110"},
    };
    for (const Case& c : cases) {
        CSettingData setting = WithBurst({c.lFreq, 1, 300}); // the range as a new setting has it
        EXPECT_EQ(ShowSettingField(setting, FIELD_FREQ), c.shown) << c.lFreq;
        Step(setting, FIELD_FREQ, true);
        EXPECT_EQ(ShowSettingField(setting, FIELD_FREQ), c.up) << c.lFreq;
    }
}

// Every burst editor, pushed as far as it goes from a count above every cap,
// stops at the same count: the most pulses whose burst is still shorter than
// the period.
TEST(SettingsRulesTest, EveryBurstEditorStopsAtTheMostPulsesShorterThanThePeriod)
{
    struct Case {
        int32_t lFreq, lPeriod, lMost;
    };
    const Case cases[] = {
        {500, 300, 149}, // 150 pulses would last the whole period
        {550, 301, 165}, // 300 ms in 301 ms
        {150, 10, 1},    // one pulse of 6.67 ms fits
        {990, 10, 9},
        {1000, 300, 299},
        {1100, 10, 10}, // above 1 kHz, as many as the period has milliseconds
        {5000, 300, 300},
    };
    struct Editor {
        const char* name;
        void (*edit)(CSettingData&);
    };
    const Editor editors[] = {
        {"pulse typed", [](CSettingData& s) { Commit(s, FIELD_PULSE, "1000"); }},
        {"pulse up", [](CSettingData& s) { Step(s, FIELD_PULSE, true); }},
        {"pulse down", [](CSettingData& s) { Step(s, FIELD_PULSE, false); }},
        {"duration typed", [](CSettingData& s) { Commit(s, FIELD_DURA, "999"); }},
        {"frequency", [](CSettingData& s) { Commit(s, FIELD_FREQ, QString::number(s.m_valFreq.m_lValue / 1000.0)); }},
        {"period", [](CSettingData& s) { Commit(s, FIELD_PERIOD, ShowSettingField(s, FIELD_PERIOD)); }},
    };
    for (const Case& c : cases) {
        for (const Editor& editor : editors) {
            CSettingData setting = WithBurst({c.lFreq, 1000, c.lPeriod});
            editor.edit(setting);
            const std::string strCase =
                std::to_string(c.lFreq) + " Hz " + std::to_string(c.lPeriod) + " ms, " + editor.name;
            EXPECT_EQ(setting.m_lPalseCount, c.lMost) << strCase;
            EXPECT_LT(setting.m_lBurstDura, c.lPeriod * 1000) << strCase;
        }
    }
}

TEST(SettingsRulesTest, LoweringTheFrequencyCutsThePulsesAndRaisingItKeepsThem)
{
    CSettingData setting = WithBurst({5000, 300, 300});
    Commit(setting, FIELD_FREQ, "0.5");
    EXPECT_EQ(BurstShown(setting), QStringList({"0.50", "149", "298.00", "300"}));
    Commit(setting, FIELD_FREQ, "5");
    EXPECT_EQ(BurstShown(setting), QStringList({"5.0", "149", "29.80", "300"}));
    EXPECT_EQ(setting.m_lPalseCount, 149);
}

// Where one pulse would not be shorter than the period, the frequency or
// period editor raises its own value until one is; the pulse and duration
// editors, which cannot make room, are refused.
TEST(SettingsRulesTest, NoEditorLeavesTheBurstWithoutAPulse)
{
    struct Case {
        Burst burst;
        SettingField field;
        const char* typed; // nullptr: a spin step, down for the frequency and period, up else
        QStringList shown; // frequency, pulses, duration, period
    };
    const Case cases[] = {
        {{5000, 75, 10}, FIELD_FREQ, "0.1", {"0.11", "1", "9.09", "10"}},
        {{110, 1, 10}, FIELD_FREQ, nullptr, {"0.11", "1", "9.09", "10"}},
        {{100, 75, 300}, FIELD_PERIOD, "10", {"0.10", "1", "10.00", "11"}},
        {{100, 1, 20}, FIELD_PERIOD, nullptr, {"0.10", "1", "10.00", "11"}},
        // 100 Hz and 10 ms from a file: only the frequency or the period can mend it
        {{100, 75, 10}, FIELD_PULSE, "1", {"0.10", "75", "15.00", "10"}},
        {{100, 75, 10}, FIELD_PULSE, nullptr, {"0.10", "75", "15.00", "10"}},
        {{100, 75, 10}, FIELD_DURA, "5", {"0.10", "75", "15.00", "10"}},
        {{100, 75, 10}, FIELD_PERIOD, "10", {"0.10", "1", "10.00", "11"}},
    };
    for (const Case& c : cases) {
        CSettingData setting = WithBurst(c.burst);
        setting.m_lBurstDura = 15000;
        if (c.typed)
            Commit(setting, c.field, c.typed);
        else
            Step(setting, c.field, c.field == FIELD_PULSE);
        EXPECT_EQ(BurstShown(setting), c.shown) << c.field << ' ' << (c.typed ? c.typed : "step");
    }
}

TEST(SettingsRulesTest, AtHalfAKilohertzThePulseFieldKeepsTheBurstInsideItsPeriod)
{
    CSettingData setting = WithBurst({500, 100, 300});
    Commit(setting, FIELD_PULSE, "299");
    EXPECT_EQ(BurstShown(setting), QStringList({"0.50", "149", "298.00", "300"}));
    Commit(setting, FIELD_DURA, "598");
    EXPECT_EQ(BurstShown(setting), QStringList({"0.50", "149", "298.00", "300"}));
}

TEST(SettingsRulesTest, PulsesAndDurationFollowEachOther)
{
    struct Case {
        Burst burst;
        SettingField field;
        const char* typed;
        QStringList shown; // frequency, pulses, duration, period
    };
    const Case cases[] = {
        {{5000, 75, 300}, FIELD_PULSE, "1000", {"5.0", "300", "60.00", "300"}},
        {{5000, 75, 300}, FIELD_PULSE, "0", {"5.0", "1", "0.20", "300"}},
        {{5000, 75, 300}, FIELD_DURA, "500", {"5.0", "300", "60.00", "300"}},
        {{7000, 75, 300}, FIELD_PULSE, "75", {"7.0", "75", "10.71", "300"}},
        // The pulse count is rounded down, and the field shows its duration.
        {{7000, 75, 300}, FIELD_DURA, "10.71", {"7.0", "74", "10.57", "300"}},
        {{5000, 75, 300}, FIELD_DURA, "0", {"5.0", "1", "0.20", "300"}},
        {{5000, 75, 300}, FIELD_PERIOD, "5", {"5.0", "10", "2.00", "10"}},
        {{5000, 75, 300}, FIELD_PERIOD, "5000", {"5.0", "75", "15.00", "1000"}},
    };
    for (const Case& c : cases) {
        CSettingData setting = WithBurst(c.burst);
        Commit(setting, c.field, c.typed);
        EXPECT_EQ(BurstShown(setting), c.shown) << c.typed;
    }
}

TEST(SettingsRulesTest, SpinsStepPulsesAndPeriodWithinTheirRanges)
{
    CSettingData setting = WithBurst({5000, 75, 300});
    Step(setting, FIELD_DURA, true); // the duration's spin steps the pulse count
    EXPECT_EQ(BurstShown(setting), QStringList({"5.0", "76", "15.20", "300"}));
    Step(setting, FIELD_PERIOD, false);
    EXPECT_EQ(BurstShown(setting), QStringList({"5.0", "76", "15.20", "290"}));

    CSettingData ends = WithBurst({5000, 1, 1000});
    Step(ends, FIELD_PERIOD, true);
    Step(ends, FIELD_PULSE, false);
    EXPECT_EQ(BurstShown(ends), QStringList({"5.0", "1", "0.20", "1000"}));
}

TEST(SettingsRulesTest, TestTimeRunsFromOneSecondWithoutCarry)
{
    struct Case {
        int32_t lTime;
        SettingField field;
        const char* typed; // nullptr: a step up
        int32_t lExpected;
    };
    const Case cases[] = {
        {1, FIELD_SECONDS, "0", 1},        {60, FIELD_MINUTES, "0", 1},     {60, FIELD_HOURS, "12", 9 * 3600 + 60},
        {60, FIELD_MINUTES, "75", 59 * 60}, {3599, FIELD_MINUTES, nullptr, 3599}, {35999, FIELD_HOURS, nullptr, 35999},
        {59, FIELD_SECONDS, nullptr, 59},
    };
    for (const Case& c : cases) {
        CSettingData setting;
        setting.m_lTestTime = c.lTime;
        if (c.typed)
            Commit(setting, c.field, c.typed);
        else
            Step(setting, c.field, true);
        EXPECT_EQ(setting.m_lTestTime, c.lExpected) << c.lTime << ' ' << (c.typed ? c.typed : "up");
    }
    CSettingData one;
    one.m_lTestTime = 1;
    Step(one, FIELD_SECONDS, false);
    EXPECT_EQ(one.m_lTestTime, 1);
}

// Times a file may hold: a step goes from the stored time, each part
// brought into its range before they are added up.
TEST(SettingsRulesTest, AStepTakesTheOtherTimePartsAsStoredWithinTheirRanges)
{
    struct Case {
        int32_t lTime;
        SettingField field;
        QStringList shown; // h, m, s
    };
    const Case cases[] = {
        {100000, FIELD_HOURS, {"9", "46", "40"}},        // 27 h 46 m 40 s
        {INT32_MAX, FIELD_MINUTES, {"9", "15", "7"}},    // 596523 h 14 m 7 s
    };
    for (const Case& c : cases) {
        CSettingData setting;
        setting.m_lTestTime = c.lTime;
        Step(setting, c.field, true);
        const FieldTexts shown = ShowSettingFields(setting);
        EXPECT_EQ(QStringList({shown[FIELD_HOURS], shown[FIELD_MINUTES], shown[FIELD_SECONDS]}), c.shown) << c.lTime;
    }
}

TEST(SettingsRulesTest, PolarityChoicesAndBits)
{
    EXPECT_EQ(PolarityChoice(1), 0);
    EXPECT_EQ(PolarityChoice(2), 1);
    EXPECT_EQ(PolarityChoice(3), 2);
    EXPECT_EQ(PolarityChoice(0), 2); // opens as "+/-", stored as 3
    EXPECT_EQ(PolarityBits(2), 3u);
}

TEST(SettingsRulesTest, TheSummaryCountsTheStepsAndTheirTime)
{
    CSettingData setting;
    EXPECT_EQ(ExecSummaryText(setting), "Steps: 1    Total test time: 0 h 01 m 00 s");

    setting.m_ulPola = 3;
    setting.m_valVolt = {CSettingData::VALUE_SWEEP, 0, 200, 4800, 10};
    CSettingData::OUTPUT_PORT& port = setting.m_outOutput.m_aopOutputPort[0];
    port.m_nSync = 1;
    port.m_valAngle = {CSettingData::VALUE_SWEEP, 0, 0, 360, 1};
    setting.m_lTestTime = 35999;
    EXPECT_EQ(ExecSummaryText(setting), "Steps: 332842    Total test time: 3328327 h 32 m 38 s");

    setting.m_valVolt.m_lStep = 1; // only a damaged file holds such a sweep
    setting.m_valVolt.m_lEnd = 20000;
    EXPECT_EQ(ExecSummaryText(setting), "Steps: more than 2000000, too many to expand");

    setting.m_outOutput.m_nOutputPort = 1; // the pulse output is never synchronised
    EXPECT_EQ(ExecSummaryText(setting), "Steps: 39602    Total test time: 396008 h 59 m 58 s");
}

} // namespace
