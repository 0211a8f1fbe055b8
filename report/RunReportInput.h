#pragma once

#include "report/PdfReportInput.h"

class KeptRun;
struct RunAudit;

// What a kept run's journal tells the report document: the run's name, when
// it started, and how it departed from its plan: steps that did not run to
// their end, and a run that did not complete.
void AddRunToReportInput(const KeptRun& run, PdfReportInput& input);

// What the run's sealed record adds to the document: its name and seal (or
// why it has none), who performed and approved it, the generator and the
// equipment it used, and its amendments.
void AddAuditToReportInput(const RunAudit& audit, const QString& strRun, const QString& strSeal,
                           PdfReportInput& input);
