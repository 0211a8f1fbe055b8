// Titles and texts of step and setting items; a step shows its out-of-range
// fields as CorrectFields would leave them, without changing them.
#include "data/CExecData.h"
#include "data/CSettingData.h"
#include "data/ItemText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Codes run from 0 to 18. Those without a title, here 0, 1 and 18, give an empty text, and so does
// a code below the table.
TEST(ItemText, Titles)
{
    // The index is the item code, so an inserted or moved entry shifts the expectation for the
    // codes behind it. Codes 8, 9 and 10 share one title because hours, minutes and seconds are
    // separate items of the same test time.
    const char* const expected[] = {
        "", "", "Polarity", "Voltage", "Frequency[kHz]", "Pulse", "Burst duration[ms]", "Burst period[ms]",
        "Test time", "Test time", "Test time", "Output port", "Output lines", "INJ", "Sync.", "Angle[deg.]",
        "Result", "Comment", "",
    };
    for (int nItem = 0; nItem < int(std::size(expected)); ++nItem)
        EXPECT_EQ(GetItemTitle(nItem), expected[nItem]) << nItem;
    EXPECT_EQ(GetItemTitle(-1), "");
}

// The second argument counts set bits from zero at the low end, and the result is a bit position.
// 0b10110 has bits 1, 2 and 4 set: number 0 is bit 1, number 2 is bit 4, and number 3 does not
// exist, which gives -1.
TEST(ItemText, FindSetBit)
{
    EXPECT_EQ(FindSetBit(0b10110, 0), 1);
    EXPECT_EQ(FindSetBit(0b10110, 2), 4);
    EXPECT_EQ(FindSetBit(0b10110, 3), -1);
    // The highest bit has to be found too; a search that stopped at bit 30 would miss it.
    EXPECT_EQ(FindSetBit(0x80000000u, 0), 31);
    EXPECT_EQ(FindSetBit(0, 0), -1);
    // A negative number gives -1 even though a bit is set.
    EXPECT_EQ(FindSetBit(1, -1), -1);
}

struct StepCase {
    const char* name;
    // Runs on a default-constructed step. An empty setUp therefore tests the defaults, such as the
    // burst duration of 15.00 ms.
    std::function<void(CExecData&)> setUp;
    int nItem;
    const char* text;
    // Checked after CorrectFields. The default accepts any step, so a case gives its own check
    // just where a field is corrected or has to stay as it is.
    std::function<bool(const CExecData&)> holdsAfterwards = [](const CExecData&) { return true; };
};

TEST(ItemText, StepTexts)
{
    // Frequencies are held in Hz and shown in kHz. The decimals follow from the held value before
    // rounding: two below 1000, one below 10000, else none, so 999 is 1.00 and 9999 is 10.0. A
    // half that is exact in binary goes to the even digit: 1250 is 1.25 and shows 1.2. Test time
    // is split: 3725 s is 1 h, 02 min, 05 s. A polarity or port that is too high shows as the
    // value CorrectFields puts there; one of -1 shows nothing and stays -1.
    const StepCase cases[] = {
        {"positive", [](CExecData& s) { s.m_nPola = 0; }, ITEM_POLARITY, "+"},
        {"polarity 5 becomes negative", [](CExecData& s) { s.m_nPola = 5; }, ITEM_POLARITY, "-",
         [](const CExecData& s) { return s.m_nPola == 1; }},
        {"polarity 2", [](CExecData& s) { s.m_nPola = 2; }, ITEM_POLARITY, "+/-"},
        {"negative polarity value", [](CExecData& s) { s.m_nPola = -1; }, ITEM_POLARITY, "",
         [](const CExecData& s) { return s.m_nPola == -1; }},
        {"voltage 0", [](CExecData& s) { s.m_lVolt = 0; }, ITEM_VOLTAGE, "0"},
        {"frequency 100", [](CExecData& s) { s.m_lFreq = 100; }, ITEM_FREQUENCY, "0.10"},
        {"frequency 999", [](CExecData& s) { s.m_lFreq = 999; }, ITEM_FREQUENCY, "1.00"},
        {"frequency 1000", [](CExecData& s) { s.m_lFreq = 1000; }, ITEM_FREQUENCY, "1.0"},
        {"frequency 9999", [](CExecData& s) { s.m_lFreq = 9999; }, ITEM_FREQUENCY, "10.0"},
        {"frequency 10000", [](CExecData& s) { s.m_lFreq = 10000; }, ITEM_FREQUENCY, "10"},
        {"frequency 12345", [](CExecData& s) { s.m_lFreq = 12345; }, ITEM_FREQUENCY, "12"},
        {"frequency 2000000", [](CExecData& s) { s.m_lFreq = 2000000; }, ITEM_FREQUENCY, "2000"},
        {"frequency 1250, a half", [](CExecData& s) { s.m_lFreq = 1250; }, ITEM_FREQUENCY, "1.2"},
        {"frequency 125, a half", [](CExecData& s) { s.m_lFreq = 125; }, ITEM_FREQUENCY, "0.12"},
        {"pulses", [](CExecData& s) { s.m_lPulseCount = 1000; }, ITEM_PULSE, "1000"},
        {"burst duration", [](CExecData&) {}, ITEM_BURST_DURA, "15.00"},
        {"burst duration 3125, a half", [](CExecData& s) { s.m_lBurstDura = 3125; }, ITEM_BURST_DURA, "3.12"},
        {"burst period", [](CExecData&) {}, ITEM_BURST_PERIOD, "300"},
        {"hours of 0 s", [](CExecData& s) { s.m_lTestTime = 0; }, ITEM_TEST_HOUR, "0"},
        {"minutes of 0 s", [](CExecData& s) { s.m_lTestTime = 0; }, ITEM_TEST_MIN, "00"},
        {"seconds of 0 s", [](CExecData& s) { s.m_lTestTime = 0; }, ITEM_TEST_SEC, "00"},
        {"hours of 35999 s", [](CExecData& s) { s.m_lTestTime = 35999; }, ITEM_TEST_HOUR, "9"},
        {"minutes of 35999 s", [](CExecData& s) { s.m_lTestTime = 35999; }, ITEM_TEST_MIN, "59"},
        {"seconds of 35999 s", [](CExecData& s) { s.m_lTestTime = 35999; }, ITEM_TEST_SEC, "59"},
        {"hours of 3725 s", [](CExecData& s) { s.m_lTestTime = 3725; }, ITEM_TEST_HOUR, "1"},
        {"minutes of 3725 s", [](CExecData& s) { s.m_lTestTime = 3725; }, ITEM_TEST_MIN, "02"},
        {"seconds of 3725 s", [](CExecData& s) { s.m_lTestTime = 3725; }, ITEM_TEST_SEC, "05"},
        {"pulse output", [](CExecData& s) { s.m_nOutputPort = 1; }, ITEM_OUTPUT_PORT, "PULSE OUT"},
        {"port 2 becomes the coupling network", [](CExecData& s) { s.m_nOutputPort = 2; }, ITEM_OUTPUT_PORT, "CDN",
         [](const CExecData& s) { return s.m_nOutputPort == 0; }},
        {"three phase on any machine", [](CExecData& s) { s.m_nOutputDetail = 1; }, ITEM_OUTPUT_LINES,
         "THREE  PHASE"},
        {"configuration 2 on the coupling network", [](CExecData& s) { s.m_nOutputDetail = 2; }, ITEM_OUTPUT_LINES,
         "SINGLE PHASE", [](const CExecData& s) { return s.m_nOutputDetail == 0; }},
        {"configuration 1 on the pulse output",
         [](CExecData& s) {
             // Configuration 1 is three phase on the coupling network. The pulse output has no
             // such choice, so here the same number shows PULSE OUT and is corrected to 0.
             s.m_nOutputPort = 1;
             s.m_nOutputDetail = 1;
         },
         ITEM_OUTPUT_LINES, "PULSE OUT", [](const CExecData& s) { return s.m_nOutputDetail == 0; }},
        {"configuration of port 5", [](CExecData& s) { s.m_nOutputPort = 5; }, ITEM_OUTPUT_LINES, "SINGLE PHASE",
         [](const CExecData& s) { return s.m_nOutputPort == 0; }},
        {"configuration of port -1", [](CExecData& s) { s.m_nOutputPort = -1; }, ITEM_OUTPUT_LINES, "",
         [](const CExecData& s) { return s.m_nOutputPort == -1; }},
        {"single phase L1 and N", [](CExecData& s) { s.m_ulInjLine = 0b11; }, ITEM_INJ, "L1, N "},
        {"single phase, bits without a name",
         [](CExecData& s) { s.m_ulInjLine = 0b10001000; }, ITEM_INJ, ""},
        {"single phase, first bit without a name", [](CExecData& s) { s.m_ulInjLine = 0b1100; }, ITEM_INJ, "PE"},
        {"three phase L1, L2 and PE",
         [](CExecData& s) {
             // Bit names depend on the configuration: bit 1 is N in single phase but L2 in three
             // phase, and PE moves from bit 2 to bit 4. 0b10011 has bits 0, 1 and 4 set, hence L1,
             // L2, PE.
             s.m_nOutputDetail = 1;
             s.m_ulInjLine = 0b10011;
         },
         ITEM_INJ, "L1, L2, PE"},
        {"pulse output line", [](CExecData& s) { s.m_nOutputPort = 1; }, ITEM_INJ, "HOT - COM"},
        {"lines of port -1", [](CExecData& s) { s.m_nOutputPort = -1; }, ITEM_INJ, ""},
        {"sync", [](CExecData& s) { s.m_nSync = 1; }, ITEM_SYNC, "SYNC"},
        {"sync 4 becomes async", [](CExecData& s) { s.m_nSync = 4; }, ITEM_SYNC, "ASYNC",
         [](const CExecData& s) { return s.m_nSync == 0; }},
        {"sync of the pulse output",
         [](CExecData& s) {
             // Sync does not apply to the pulse output: the text is empty and CorrectFields leaves
             // the 4 alone, while the same 4 on the coupling network becomes 0.
             s.m_nOutputPort = 1;
             s.m_nSync = 4;
         },
         ITEM_SYNC, "", [](const CExecData& s) { return s.m_nSync == 4; }},
        {"angle when synchronised",
         [](CExecData& s) {
             // The angle counts with sync on; the next case holds the same 90 without sync and
             // shows dashes.
             s.m_nSync = 1;
             s.m_lAngle = 90;
         },
         ITEM_ANGLE, "90"},
        {"angle when not synchronised", [](CExecData& s) { s.m_lAngle = 90; }, ITEM_ANGLE, "------"},
        {"pass", [](CExecData& s) { s.m_nResult = 2; }, ITEM_RESULT, "PASS"},
        {"result 7 becomes none", [](CExecData& s) { s.m_nResult = 7; }, ITEM_RESULT, "------",
         [](const CExecData& s) { return s.m_nResult == 0; }},
        {"comment", [](CExecData& s) { s.m_strComment = "arc at 2 kV"; }, ITEM_COMMENT, "arc at 2 kV"},
        {"code 1", [](CExecData&) {}, 1, ""},
        {"code 18", [](CExecData&) {}, 18, ""},
    };
    for (const StepCase& c : cases) {
        CExecData step;
        c.setUp(step);
        // Copied after setUp and before the first text, so a GetItemText that corrected the step
        // in place would be caught by the comparison below.
        const CExecData shown = step;
        EXPECT_EQ(step.GetItemText(c.nItem), c.text) << c.name;
        EXPECT_EQ(step, shown) << c.name << ": showing a step changed it";
        // The second text comes from the corrected step. Both must equal the same expected text,
        // which ties the display rules to the correction rules: changing one without the other
        // fails here.
        step.CorrectFields();
        EXPECT_TRUE(c.holdsAfterwards(step)) << c.name;
        EXPECT_EQ(step.GetItemText(c.nItem), c.text) << c.name;
    }
}

struct SettingCase {
    const char* name;
    std::function<void(CSettingData&)> setUp;
    int nItem;
    const char* text;
};

TEST(ItemText, SettingTexts)
{
    // The reference in the return type matters: with a deduced type the lambda would return a copy
    // of the port, and the cases would change that copy instead of the setting. Cases that call it
    // capture it by reference, which holds because port0 outlives the table.
    auto port0 = [](CSettingData& s) -> CSettingData::OUTPUT_PORT& { return s.m_outOutput.m_aopOutputPort[0]; };
    // In a setting the polarity is a bit mask, bit 0 for + and bit 1 for -, unlike the number in a
    // step: 2 is - here but +/- there. Cases with an empty setUp pin the constructor's defaults,
    // so a changed default shows up here.
    const SettingCase cases[] = {
        {"no polarity", [](CSettingData& s) { s.m_ulPola = 0; }, ITEM_POLARITY, ""},
        {"positive", [](CSettingData&) {}, ITEM_POLARITY, "+"},
        {"negative", [](CSettingData& s) { s.m_ulPola = 2; }, ITEM_POLARITY, "-"},
        {"both", [](CSettingData& s) { s.m_ulPola = 3; }, ITEM_POLARITY, "+/-"},
        {"fixed voltage", [](CSettingData&) {}, ITEM_VOLTAGE, "500"},
        {"voltage sweep", [](CSettingData& s) { s.m_valVolt.m_nValueType = CSettingData::VALUE_SWEEP; },
         ITEM_VOLTAGE, "START:500, END  :4000, STEP :10"},
        {"voltage list",
         [](CSettingData& s) {
             // The case switches on one entry, at index 2, and the text has two values: the other
             // comes from the defaults.
             s.m_valVolt.m_nValueType = CSettingData::VALUE_VARIABLE;
             s.m_valVolt.m_abUse[2] = 1;
         },
         ITEM_VOLTAGE, "500, 2000"},
        {"voltage of an unknown type", [](CSettingData& s) { s.m_valVolt.m_nValueType = 9; }, ITEM_VOLTAGE, ""},
        {"frequency in kilohertz", [](CSettingData&) {}, ITEM_FREQUENCY, "5.0"},
        {"test time", [](CSettingData&) {}, ITEM_TEST_MIN, "01"},
        {"output port", [](CSettingData&) {}, ITEM_OUTPUT_PORT, "CDN"},
        {"configuration", [](CSettingData&) {}, ITEM_OUTPUT_LINES, "SINGLE PHASE"},
        {"single phase lines", [](CSettingData&) {}, ITEM_INJ, "L1, N "},
        {"three phase lines", [&](CSettingData& s) { port0(s).m_nDetail = 1; }, ITEM_INJ, "L1, L2, L3, N "},
        {"lines of the pulse output", [](CSettingData& s) { s.m_outOutput.m_nOutputPort = 1; }, ITEM_INJ, ""},
        {"lines of a damaged configuration", [&](CSettingData& s) { port0(s).m_nDetail = -4; }, ITEM_INJ, ""},
        {"sync", [](CSettingData&) {}, ITEM_SYNC, "ASYNC"},
        {"angle when not synchronised", [](CSettingData&) {}, ITEM_ANGLE, "------"},
        {"angle sweep", [&](CSettingData& s) { port0(s).m_nSync = 1; }, ITEM_ANGLE, "START:0, END  :270, STEP :90"},
        {"angle of a damaged port number", [](CSettingData& s) { s.m_outOutput.m_nOutputPort = 7; }, ITEM_ANGLE,
         "------"},
        {"result", [](CSettingData&) {}, ITEM_RESULT, "------"},
        {"comment", [](CSettingData&) {}, ITEM_COMMENT, ""},
    };
    // Each case starts from a fresh setting, so none depends on the changes of another.
    for (const SettingCase& c : cases) {
        CSettingData setting;
        c.setUp(setting);
        EXPECT_EQ(setting.GetItemText(c.nItem), c.text) << c.name;
    }
}

} // namespace
