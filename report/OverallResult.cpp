/*
 * Folds the steps' corrected results into one, starting from PASS, which an empty list keeps.
 */
#include "report/OverallResult.h"

#include "data/CKestrixDoc.h"
#include "data/ChoiceTable.h"
#include "records/KeptRun.h"

int CombineJudgement(int nOverall, int nResult)
{
    if (nResult == RESULT_FAIL)
        return RESULT_FAIL;
    // Only PASS gives way to an unjudged part: FAIL followed by unjudged stays FAIL, and unjudged
    // followed by PASS stays unjudged.
    if (nResult == RESULT_NONE && nOverall == RESULT_PASS)
        return RESULT_NONE;
    return nOverall;
}

int OverallResult(const CExecList& steps)
{
    int nOverall = RESULT_PASS;
    for (const CExecData& step : steps)
        nOverall = CombineJudgement(nOverall, step.CorrectedResult());
    return nOverall;
}

QString OverallResultOf(const KeptRun& run)
{
    QString strError;
    const std::optional<CKestrixDoc> doc = run.MakeDocument(strError);
    return doc ? ChoiceText(kResultChoices, OverallResult(doc->m_listExecData)) : QString();
}
