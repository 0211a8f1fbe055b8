#pragma once

#include "data/CExecData.h"

// The test result of all the steps: FAIL when one failed, "------" when
// one is not judged, PASS otherwise.
int OverallResult(const CExecList& steps);
// The result of a whole after nOverall so far and a part's nResult: FAIL
// stays FAIL, an unjudged part turns PASS into "------".
int CombineJudgement(int nOverall, int nResult);

class KeptRun;

// The overall result of a kept run as a report shows it ("PASS", "FAIL",
// "------"); empty when its setting cannot be read.
QString OverallResultOf(const KeptRun& run);
