// Values of the three quantity kinds, the range table, and range texts.
#include "data/CSettingData.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using VALUE = CSettingData::VALUE;

VALUE Sweep(int32_t lStart, int32_t lEnd, int32_t lStep)
{
    VALUE value;
    value.m_nValueType = CSettingData::VALUE_SWEEP;
    value.m_lStart = lStart;
    value.m_lEnd = lEnd;
    value.m_lStep = lStep;
    return value;
}

// Each pair is a list index and its value. Indexes are not checked here and must stay below
// kListSize; a repeated index keeps the last value.
VALUE Variable(std::initializer_list<std::pair<int, int32_t>> entries)
{
    VALUE value;
    value.m_nValueType = CSettingData::VALUE_VARIABLE;
    for (int i = 0; i < CSettingData::kListSize; ++i)
        value.m_alValue[i] = 1000 + i; // entries not in use must not show up
    for (const auto& [nIndex, lValue] : entries) {
        value.m_abUse[nIndex] = 1;
        value.m_alValue[nIndex] = lValue;
    }
    return value;
}

// The index passed to GetValueAt counts values, not list slots: with slots 0, 3 and 7 in use,
// index 1 gives slot 3's value. A zero or negative count yields an empty vector, so the count of a
// backward sweep needs its own check.
std::vector<int32_t> AllValues(const VALUE& value)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < CSettingData::GetValueCount(value); ++i)
        values.push_back(CSettingData::GetValueAt(value, i));
    return values;
}

struct ValueCase {
    const char* name;
    VALUE value;
    std::vector<int32_t> expected;
};

// A sweep that misses its end gets the end as an extra last value: 500 to 2000 by 400 reaches
// 1700, then gives 2000 instead of 2100. Step 0 gives the start alone, wherever the end lies. With
// step -200 from 900 to 500 the count is -400 / -200 + 1 = 3, and 900, 700 and 500 are each held
// down to the end, 500.
TEST(SettingData, ValuesOfEachKind)
{
    VALUE fix;
    fix.m_lValue = 700;
    fix.m_lStart = 1; // the sweep members play no part in a fixed value
    // Copied from the fixed value, so only the type differs and 700 must not come through.
    VALUE unknownType = fix;
    unknownType.m_nValueType = 7;
    const ValueCase cases[] = {
        {"fix", fix, {700}},
        {"sweep ending on a step", Sweep(500, 2000, 500), {500, 1000, 1500, 2000}},
        {"sweep ending between steps", Sweep(500, 2000, 400), {500, 900, 1300, 1700, 2000}},
        {"sweep start equals end", Sweep(300, 300, 10), {300}},
        {"sweep step 0", Sweep(300, 900, 0), {300}},
        {"sweep step 0, end below start", Sweep(900, 300, 0), {300}},
        {"sweep end below start", Sweep(900, 300, 200), {}},         // count -2
        {"sweep negative step", Sweep(900, 500, -200), {500, 500, 500}}, // every value lies above the end
        {"variable, none in use", Variable({}), {}},
        {"variable, skips entries not in use", Variable({{0, 10}, {3, 40}, {7, 80}}), {10, 40, 80}},
        {"variable, last entry counts", Variable({{9, 90}}), {90}},
        {"value type outside 0-2", unknownType, {}},
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(AllValues(c.value), c.expected) << c.name;
    // (300 - 900) / 200 + 1 = -2. The count is not raised to zero, so callers have to treat a
    // negative count as no values.
    EXPECT_EQ(CSettingData::GetValueCount(Sweep(900, 300, 200)), -2);
}

// The flag speaks of list entries only. Past the entries in use the value is 0 and the flag false,
// which tells a missing entry from a stored 0. A sweep returns its value with the flag false, so
// false alone does not mean that there is no value.
TEST(SettingData, FoundFlagMarksListEntries)
{
    const VALUE list = Variable({{2, 25}});
    bool bFound = true;
    EXPECT_EQ(CSettingData::GetValueAt(list, 0, &bFound), 25);
    EXPECT_TRUE(bFound);
    EXPECT_EQ(CSettingData::GetValueAt(list, 1, &bFound), 0);
    EXPECT_FALSE(bFound);
    EXPECT_EQ(CSettingData::GetValueAt(Sweep(0, 10, 5), 1, &bFound), 5);
    EXPECT_FALSE(bFound);
}

// Counts and values are held to the 32-bit limits instead of wrapping. The widest sweep by 1 has
// 4294967296 values and reports INT32_MAX; turned round, by its ends or by its step, it comes to
// -4294967294 and reports INT32_MIN.
TEST(SettingData, ExtremeSweepsDoNotOverflow)
{
    EXPECT_EQ(CSettingData::GetValueCount(Sweep(INT32_MIN, INT32_MAX, 1)), INT32_MAX);
    EXPECT_EQ(CSettingData::GetValueCount(Sweep(INT32_MAX, INT32_MIN, 1)), INT32_MIN);
    EXPECT_EQ(CSettingData::GetValueCount(Sweep(INT32_MIN, INT32_MAX, -1)), INT32_MIN);
    // The product of index and step is far above the end, so the end is returned.
    EXPECT_EQ(CSettingData::GetValueAt(Sweep(INT32_MIN, INT32_MAX, INT32_MAX), INT32_MAX), INT32_MAX);
    // About -4.6e18, which fits 64 bits but not 32. The end of 10 only limits from above, so the
    // lower 32-bit limit applies.
    EXPECT_EQ(CSettingData::GetValueAt(Sweep(0, 10, INT32_MIN), INT32_MAX), INT32_MIN);
}

TEST(SettingData, InitialRanges)
{
    struct Range {
        const char* unit;
        int32_t nExponent, nDecimals, lMin, lMax, lInc;
    };
    // Rows stand in the order of the range slots, and the loop reads one for each slot up to
    // RANGE_COUNT, so a new slot needs a row here. Limits and increment are stored integers, not
    // shown values: with exponent 3 and one decimal, the [kHz] minimum of 100 reads as 0.1.
    const Range expected[] = {
        {"[V]", 0, 0, 200, 4800, 10}, {"[kHz]", 3, 1, 100, 2000000, 100}, {"", 0, 0, 1, 1000, 1},
        {"[ms]", 3, 2, 10, 999000, 10}, {"[ms]", 0, 0, 10, 1000, 10},     {"[deg]", 0, 0, 0, 360, 1},
        {"", 0, 0, 0, 0, 0},          {"h", 0, 0, 0, 9, 1},               {"m", 0, 0, 0, 59, 1},
        {"s", 0, 0, 0, 59, 1},
    };
    const CSettingData setting;
    for (int i = 0; i < CSettingData::RANGE_COUNT; ++i) {
        const CSettingData::VALUE_RANGE& range = setting.m_aRange[i];
        const Range& e = expected[i];
        EXPECT_EQ(range, (CSettingData::VALUE_RANGE{e.unit, e.nExponent, e.nDecimals, e.lMin, e.lMax, e.lInc}))
            << "slot " << i;
    }
}

// A plain member, a quantity and a range entry are changed as well, so the comparison with a fresh
// object shows that each goes back to its default while the two machine members stay.
TEST(SettingData, SetDefaultKeepsMachineTypeAndHardwareVersion)
{
    CSettingData setting;
    setting.m_ulMachineType = 17;
    setting.m_nHWVersion = 3;
    setting.m_nIecLevel = 1;
    setting.m_valVolt = Sweep(1, 2, 3);
    setting.m_aRange[CSettingData::RANGE_FREQ].m_nDecimals = 2;
    setting.SetDefault();
    CSettingData expected;
    expected.m_ulMachineType = 17;
    expected.m_nHWVersion = 3;
    EXPECT_EQ(setting, expected);
}

// The stored integer is divided by ten to the exponent, then written with the range's decimals:
// 5000 with exponent 3 and one decimal gives 5.0. A negative exponent multiplies, so 7 with -2
// gives 700.
TEST(SettingData, FormatRangeValue)
{
    const CSettingData setting;
    EXPECT_EQ(CSettingData::FormatRangeValue(setting.m_aRange[CSettingData::RANGE_FREQ], 5000), "5.0");
    EXPECT_EQ(CSettingData::FormatRangeValue(setting.m_aRange[CSettingData::RANGE_BURST_DURA], 15000), "15.00");
    EXPECT_EQ(CSettingData::FormatRangeValue(setting.m_aRange[CSettingData::RANGE_VOLT], 500), "500");
    EXPECT_EQ(CSettingData::FormatRangeValue({"", -2, 0, 0, 0, 0}, 7), "700");
    // Exact halves as printf rounds them.
    EXPECT_EQ(CSettingData::FormatRangeValue(setting.m_aRange[CSettingData::RANGE_BURST_DURA], 3125), "3.12");
    EXPECT_EQ(CSettingData::FormatRangeValue(setting.m_aRange[CSettingData::RANGE_FREQ], 1250), "1.2");
}

// The number at the start of the text is read, whatever follows it is ignored, and the result is
// scaled by ten to the exponent and cut toward zero: -1.9999 becomes -1999.9, then -1999. Text
// without a number gives 0. The range's own limits are not applied, so 0 comes back for [V]
// although its minimum is 200; checking them is left to the caller.
TEST(SettingData, ParseRangeValue)
{
    const CSettingData setting;
    const auto& volt = setting.m_aRange[CSettingData::RANGE_VOLT];
    const auto& freq = setting.m_aRange[CSettingData::RANGE_FREQ];
    const auto& dura = setting.m_aRange[CSettingData::RANGE_BURST_DURA];
    const struct {
        CSettingData::VALUE_RANGE range;
        const char* text;
        int32_t expected;
    } cases[] = {
        {freq, "0.1", 100},
        {dura, "2.5", 2500},
        {dura, "2.01", 2009}, // 2009.9999999999998 truncates
        {dura, "-1.9999", -1999},
        {volt, "abc", 0},
        {volt, "", 0},
        {volt, "  750V", 750},
        {volt, "+12", 12},
        {volt, "-", 0},
        {volt, ".", 0},
        {dura, ".5", 500},
        {volt, "1e3", 1000},
        {volt, "2E+2x", 200},
        {volt, "1e", 1},      // an exponent needs digits
        {volt, "5e-1", 0},
        {volt, "1e20", INT32_MAX}, // beyond 32 bits saturates
        {volt, "-1e20", INT32_MIN},
        {volt, "1e400", INT32_MAX}, // beyond a double
        {volt, "-1e400", INT32_MIN},
        {volt, "1e-400", 0},
        {volt, "0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
               "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
               "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
               "00000000000000000000000000000000000000001e5",
         0},
        {volt, "2147483647", INT32_MAX},
        {volt, "2147483648", INT32_MAX},
        {volt, "-2147483648.9", INT32_MIN},
        {{"", -2, 0, 0, 0, 0}, "750", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSettingData::ParseRangeValue(c.range, QString::fromLatin1(c.text)), c.expected) << c.text;
}

} // namespace
