#include "report/OverallResult.h"

namespace {

// FAIL stays FAIL; an unjudged step turns PASS into "------".
int CombineJudgement(int nOverall, int nResult)
{
    if (nResult == RESULT_FAIL)
        return RESULT_FAIL;
    if (nResult == RESULT_NONE && nOverall == RESULT_PASS)
        return RESULT_NONE;
    return nOverall;
}

} // namespace

int OverallResult(const CExecList& steps)
{
    int nOverall = RESULT_PASS;
    for (const CExecData& step : steps)
        nOverall = CombineJudgement(nOverall, step.CorrectedResult());
    return nOverall;
}
