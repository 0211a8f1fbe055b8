#include "data/CExecData.h"

#include <gtest/gtest.h>

namespace {

TEST(ExecData, InitialValues)
{
    const CExecData step;
    EXPECT_EQ(step.m_ulMachineType, 0u);
    EXPECT_EQ(step.m_nPola, 1);
    EXPECT_EQ(step.m_lVolt, 500);
    EXPECT_EQ(step.m_lFreq, 5000);
    EXPECT_EQ(step.m_lPulseCount, 75);
    EXPECT_EQ(step.m_lBurstPeriod, 300);
    EXPECT_EQ(step.m_lBurstDura, 15000);
    EXPECT_EQ(step.m_nOutputPort, 0);
    EXPECT_EQ(step.m_nOutputDetail, 0);
    EXPECT_EQ(step.m_ulInjLine, 15u);
    EXPECT_EQ(step.m_nSync, 0);
    EXPECT_EQ(step.m_lAngle, 0);
    EXPECT_EQ(step.m_lTestTime, 60);
    EXPECT_EQ(step.m_nResult, 0);
    EXPECT_TRUE(step.m_strComment.isEmpty());
}

TEST(ExecData, AssignmentCopiesJudgementAndComment)
{
    CExecData judged;
    judged.m_nResult = 1;
    judged.m_strComment = "Reset at 2 kV\nrecovered";
    judged.m_lVolt = 2000;
    CExecData other;
    other = judged;
    EXPECT_EQ(other, judged);
    EXPECT_EQ(other.m_strComment, "Reset at 2 kV\nrecovered");
}

TEST(ResultChoices, Texts)
{
    EXPECT_EQ(ChoiceText(kResultChoices, 0), "------");
    EXPECT_EQ(ChoiceText(kResultChoices, 1), "FAIL");
    EXPECT_EQ(ChoiceText(kResultChoices, 2), "PASS");
    EXPECT_EQ(ChoiceText(kResultChoices, 3), "");
}

} // namespace
