// The decision rule, every observed class against every criterion, and the
// words the program reads and writes for them.
#include "data/CExecData.h"
#include "lab/PerformanceCriteria.h"

#include <gtest/gtest.h>

namespace {

using namespace PerformanceCriteria;

TEST(PerformanceCriteria, TheDecisionRule)
{
    constexpr int N = RESULT_NONE, P = RESULT_PASS, F = RESULT_FAIL;
    // Rows: none, A, B, C; columns: nothing observed, a, b, c, d.
    constexpr int kExpected[4][5] = {
        {N, N, N, N, N},
        {N, P, F, F, F},
        {N, P, P, F, F},
        {N, P, P, P, F},
    };
    for (int nCriterion = 0; nCriterion < 4; ++nCriterion) {
        for (int nObserved = 0; nObserved < 5; ++nObserved) {
            EXPECT_EQ(Decide(Criterion(nCriterion), Observed(nObserved)), kExpected[nCriterion][nObserved])
                << Text(Criterion(nCriterion)).toStdString() << " / " << Text(Observed(nObserved)).toStdString();
        }
    }
}

TEST(PerformanceCriteria, TheWordsReadBackAndNothingElseReads)
{
    for (Criterion nCriterion : {Criterion::None, Criterion::A, Criterion::B, Criterion::C})
        EXPECT_EQ(CriterionFromText(Text(nCriterion)), nCriterion);
    for (Observed nObserved : {Observed::None, Observed::a, Observed::b, Observed::c, Observed::d})
        EXPECT_EQ(ObservedFromText(Text(nObserved)), nObserved);
    for (const char* szBad : {"a", "D", "b ", "AB", "0"})
        EXPECT_FALSE(CriterionFromText(szBad)) << szBad;
    for (const char* szBad : {"A", "e", "none", " a"})
        EXPECT_FALSE(ObservedFromText(szBad)) << szBad;
    EXPECT_EQ(RuleText(Criterion::B), "PASS when the observed class is at or better than criterion B");
}

} // namespace
