// Expanding a setting into steps.
#include "data/CKestrixDoc.h"
#include "data/CSettingData.h"
#include "data/ItemText.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <vector>

namespace {

using Step = std::tuple<int32_t, int32_t, int32_t>; // volt, polarity, angle

std::vector<Step> VoltPolaAngle(const CExecList& list)
{
    std::vector<Step> steps;
    for (const CExecData& step : list)
        steps.emplace_back(step.m_lVolt, step.m_nPola, step.m_lAngle);
    return steps;
}

CSettingData::OUTPUT_PORT& Port(CSettingData& setting, int nPort)
{
    return setting.m_outOutput.m_aopOutputPort[nPort];
}

void SetSweep(CSettingData::VALUE& value, int32_t lStart, int32_t lEnd, int32_t lStep)
{
    value.m_nValueType = CSettingData::VALUE_SWEEP;
    value.m_lStart = lStart;
    value.m_lEnd = lEnd;
    value.m_lStep = lStep;
}

void SetEmptyList(CSettingData::VALUE& value)
{
    value.m_nValueType = CSettingData::VALUE_VARIABLE;
    std::fill(std::begin(value.m_abUse), std::end(value.m_abUse), 0);
}

TEST(ExecList, VoltageSlowestThenPolarityThenAngle)
{
    CSettingData setting;
    setting.m_ulMachineType = 17;
    SetSweep(setting.m_valVolt, 500, 1000, 500);
    setting.m_ulPola = 3;
    Port(setting, 0).m_nSync = 1;
    SetEmptyList(Port(setting, 0).m_valAngle);
    Port(setting, 0).m_valAngle.m_abUse[1] = 1;
    Port(setting, 0).m_valAngle.m_alValue[1] = 0;
    Port(setting, 0).m_valAngle.m_abUse[6] = 1;
    Port(setting, 0).m_valAngle.m_alValue[6] = 90;

    CExecList list(5); // replaced, not appended to
    ASSERT_TRUE(setting.MakeExecList(list));
    const std::vector<Step> expected = {{500, 0, 0},  {500, 0, 90},  {500, 1, 0},  {500, 1, 90},
                                        {1000, 0, 0}, {1000, 0, 90}, {1000, 1, 0}, {1000, 1, 90}};
    EXPECT_EQ(VoltPolaAngle(list), expected);

    CExecData first;
    first.m_ulMachineType = 17;
    first.m_nPola = 0;
    first.m_lVolt = 500;
    first.m_ulInjLine = 3; // single phase entry of port 0
    first.m_nSync = 1;
    EXPECT_EQ(list.front(), first);
}

TEST(ExecList, EmptyCases)
{
    CSettingData noPolarity;
    noPolarity.m_ulPola = 0;
    CSettingData noVoltage;
    SetEmptyList(noVoltage.m_valVolt);
    CSettingData noAngle;
    Port(noAngle, 0).m_nSync = 1;
    SetEmptyList(Port(noAngle, 0).m_valAngle);
    CSettingData badValueType;
    badValueType.m_valVolt.m_nValueType = 3;
    CSettingData badPortNumber;
    badPortNumber.m_outOutput.m_nOutputPort = 3;
    CSettingData negativePortNumber;
    negativePortNumber.m_outOutput.m_nOutputPort = -1;
    for (const CSettingData* setting :
         {&noPolarity, &noVoltage, &noAngle, &badValueType, &badPortNumber, &negativePortNumber}) {
        CExecList list(1);
        EXPECT_TRUE(setting->MakeExecList(list));
        EXPECT_TRUE(list.empty());
    }
}

TEST(ExecList, AsyncStepsCarryTheFirstAngle)
{
    CSettingData setting;
    SetSweep(setting.m_valVolt, 200, 400, 100);
    setting.m_ulPola = 2;
    SetSweep(Port(setting, 0).m_valAngle, 30, 300, 10);
    CExecList list;
    setting.MakeExecList(list);
    EXPECT_EQ(VoltPolaAngle(list), (std::vector<Step>{{200, 1, 30}, {300, 1, 30}, {400, 1, 30}}));
    EXPECT_EQ(list[0].GetItemText(ITEM_ANGLE), "------");
}

TEST(ExecList, PulseOutput)
{
    CSettingData setting;
    setting.m_ulPola = 3;
    setting.m_outOutput.m_nOutputPort = 1;
    Port(setting, 0).m_nSync = 1; // the coupling network's choices play no part
    CExecList list;
    setting.MakeExecList(list);
    ASSERT_EQ(list.size(), 2u);
    CExecData& step = list[1];
    EXPECT_EQ(step.m_nOutputPort, 1);
    EXPECT_EQ(step.m_ulInjLine, 1u);
    EXPECT_EQ(step.m_nSync, 0);
    EXPECT_EQ(step.GetItemText(ITEM_OUTPUT_LINES), "PULSE OUT");
    EXPECT_EQ(step.GetItemText(ITEM_INJ), "HOT - COM");
    EXPECT_EQ(step.GetItemText(ITEM_SYNC), "");
}

TEST(ExecList, LargestSettingOfTheEditPages)
{
    CSettingData setting;
    SetSweep(setting.m_valVolt, 200, 4800, 10);
    setting.m_ulPola = 3;
    Port(setting, 0).m_nSync = 1;
    SetSweep(Port(setting, 0).m_valAngle, 0, 360, 1);
    CExecList list;
    ASSERT_TRUE(setting.MakeExecList(list));
    ASSERT_EQ(list.size(), 332842u);
    EXPECT_EQ(list.capacity(), list.size());
    EXPECT_EQ(VoltPolaAngle({list[361], list.back()}), (std::vector<Step>{{200, 1, 0}, {4800, 1, 360}}));
}

TEST(ExecList, AbsurdSettingIsNotExpanded)
{
    CSettingData setting;
    SetSweep(setting.m_valVolt, INT32_MIN, INT32_MAX, 1);
    setting.m_ulPola = UINT32_MAX;
    Port(setting, 0).m_nSync = 1;
    SetSweep(Port(setting, 0).m_valAngle, INT32_MIN, INT32_MAX, 1);
    EXPECT_EQ(setting.GetExecCount(), INT64_MAX);

    CExecList list(3);
    EXPECT_FALSE(setting.MakeExecList(list));
    EXPECT_TRUE(list.empty());

    Port(setting, 0).m_nSync = 0;
    setting.m_ulPola = 1;
    setting.m_valVolt.m_lEnd = int32_t(INT32_MIN + CSettingData::kMaxExecSteps);
    EXPECT_EQ(setting.GetExecCount(), CSettingData::kMaxExecSteps + 1);
    EXPECT_FALSE(setting.MakeExecList(list));
}

TEST(ExecList, DamagedConfigurationInjectsNoLine)
{
    CSettingData setting;
    Port(setting, 0).m_nDetail = 9;
    CExecList list;
    setting.MakeExecList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_ulInjLine, 0u);
}

TEST(ExecList, RegeneratingMakesTheFirstStepCurrent)
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    doc.m_nCurrentStep = 5;
    doc.m_Setting.m_ulPola = 0;
    doc.MakeExecList();
    EXPECT_EQ(doc.m_nCurrentStep, 0);
    EXPECT_TRUE(doc.m_listExecData.empty());
}

} // namespace
