#pragma once

#include "report/PdfReportInput.h"

class KeptRun;

// What a kept run's journal tells the report document: the run's name, when
// it started, and how it departed from its plan: steps that did not run to
// their end, and a run that did not complete.
void AddRunToReportInput(const KeptRun& run, PdfReportInput& input);
