// The value pages' rules without a window: Fix, the sweep bounds and the
// list rows, for the voltage and the angle ranges.
#include "setup/ValueRules.h"

#include <gtest/gtest.h>

namespace {

// Tables of cases drive the commit, step and show functions of the value rules. Apply() builds a
// fresh voltage value for each case, commits the typed text, steps it if asked and reads the
// member back from its shown text, so no case depends on the one before. The bounds come from the
// ranges of a default CSettingData. Two further tests work on the value directly, to see what is
// stored and that the other members stay as they were.
enum Action { COMMIT, UP, DOWN };

// For UP and DOWN, lExpected is the value after both the commit and the step. MEMBER_LIST + n
// addresses the list row n, counted from 0.
struct Case {
    int nMember;
    const char* typed;
    Action action;
    int32_t lExpected;
};

// A voltage sweep of 2000 to 3000 by 100, fixed at 500, the list at defaults.
CSettingData::VALUE Voltage()
{
    CSettingData::VALUE value = CSettingData().m_valVolt;
    value.m_lStart = 2000;
    value.m_lEnd = 3000;
    value.m_lStep = 100;
    return value;
}

// A step goes from the value typed, committed first.
int32_t Apply(const CSettingData::VALUE_RANGE& range, const Case& c)
{
    CSettingData::VALUE value = Voltage();
    CommitValueMember(value, range, c.nMember, c.typed);
    if (c.action != COMMIT)
        StepValueMember(value, range, c.nMember, c.action == UP);
    // Reads the shown text, not the stored field, so one line serves every member; toInt() gives 0
    // for text that is no whole number.
    return QString(ShowValueMember(value, range, c.nMember)).toInt();
}

TEST(ValueRulesTest, VoltageMembersStayWithinTheirBounds)
{
    const CSettingData::VALUE_RANGE range = CSettingData().m_aRange[CSettingData::RANGE_VOLT];
    // A step here is 10, whatever the sweep's own step of 100. Most members are clamped when it
    // overshoots: FIX goes from 4795 to 4800, and START from 2995 to END at 3000. END differs at
    // the top only, as 4805 is dropped and 4795 stays; downwards, 2005 still stops at START, 2000.
    const Case cases[] = {
        {MEMBER_FIX, "100", COMMIT, 200},
        {MEMBER_FIX, "5000", COMMIT, 4800},
        {MEMBER_FIX, "1234", COMMIT, 1234}, // not made a multiple of the step
        {MEMBER_FIX, "4795", UP, 4800},
        {MEMBER_FIX, "205", DOWN, 200},
        {MEMBER_START, "3500", COMMIT, 3000}, // never above END
        {MEMBER_START, "100", COMMIT, 200},
        {MEMBER_START, "2995", UP, 3000},
        {MEMBER_START, "205", DOWN, 200},
        {MEMBER_END, "1000", COMMIT, 2000}, // never below START
        {MEMBER_END, "9000", COMMIT, 4800},
        {MEMBER_END, "4795", UP, 4795},  // beyond the maximum END keeps its stored value
        {MEMBER_END, "4785", UP, 4795},
        {MEMBER_END, "4795", DOWN, 4785},
        {MEMBER_END, "2005", DOWN, 2000},
        {MEMBER_STEP, "0", COMMIT, 10},
        {MEMBER_STEP, "9999", COMMIT, 4800},
        {MEMBER_STEP, "15", DOWN, 10},
        {MEMBER_STEP, "4795", UP, 4800},
        {MEMBER_LIST + 9, "50", COMMIT, 200},
        {MEMBER_LIST + 9, "4800", UP, 4800},
        {MEMBER_LIST + 5, "abc", COMMIT, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(range, c), c.lExpected) << c.nMember << ' ' << c.typed << ' ' << c.action;
}

TEST(ValueRulesTest, EndAtTheTopOfTheRange)
{
    const CSettingData::VALUE_RANGE range = CSettingData().m_aRange[CSettingData::RANGE_VOLT];
    CSettingData::VALUE value = Voltage();
    CommitValueMember(value, range, MEMBER_END, "4795");
    StepValueMember(value, range, MEMBER_END, true);
    EXPECT_EQ(value.m_lEnd, 4795);
    // Shows that 4795 was really stored: from a clamped 4800 the step down would give 4790.
    StepValueMember(value, range, MEMBER_END, false);
    EXPECT_EQ(value.m_lEnd, 4785);
}

TEST(ValueRulesTest, AngleMembersRunFromZeroTo360WithStepsFromOne)
{
    const CSettingData::VALUE_RANGE range = CSettingData().m_aRange[CSettingData::RANGE_ANGLE];
    // Apply() still starts from the voltage sweep of 2000 to 3000, outside this range, so the
    // cases keep to members not bounded by START or END. "12.9" is cut to 12, not rounded to 13.
    const Case cases[] = {
        {MEMBER_FIX, "400", COMMIT, 360}, {MEMBER_FIX, "0", DOWN, 0},     {MEMBER_STEP, "0", COMMIT, 1},
        {MEMBER_STEP, "360", UP, 360},    {MEMBER_LIST, "12.9", COMMIT, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(range, c), c.lExpected) << c.nMember << ' ' << c.typed << ' ' << c.action;
}

TEST(ValueRulesTest, EachMemberChangesOnlyItself)
{
    const CSettingData::VALUE_RANGE range = CSettingData().m_aRange[CSettingData::RANGE_VOLT];
    for (int nMember = 0; nMember < MEMBER_COUNT; ++nMember) {
        CSettingData::VALUE value = Voltage();
        // 2500 is allowed for every member: it lies between START and END and within the limits of
        // the step. It must also differ from each member's value in Voltage(), or nChanged would
        // be 0.
        CommitValueMember(value, range, nMember, "2500");
        EXPECT_EQ(ShowValueMember(value, range, nMember), QStringLiteral("2500")) << nMember;
        CSettingData::VALUE others = Voltage();
        // Committing the text a member already shows must leave the whole value equal, as happens
        // when a field is left unedited.
        CommitValueMember(others, range, nMember, ShowValueMember(Voltage(), range, nMember));
        EXPECT_EQ(others, Voltage()) << nMember;
        int nChanged = 0;
        for (int nOther = 0; nOther < MEMBER_COUNT; ++nOther)
            nChanged += ShowValueMember(value, range, nOther) != ShowValueMember(Voltage(), range, nOther);
        EXPECT_EQ(nChanged, 1) << nMember;
    }
}

} // namespace
