#pragma once

#include "data/CExecData.h"

// The test result of all the steps: FAIL when one failed, "------" when
// one is not judged, PASS otherwise.
int OverallResult(const CExecList& steps);
