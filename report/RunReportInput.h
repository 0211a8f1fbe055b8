#pragma once

#include "records/StepNotes.h"
#include "report/PdfReportInput.h"

#include <functional>

class CTestProperty;
class KeptRun;
class RunRecord;
struct RunAudit;

// What a kept run's journal tells the report document: the run's name, the
// dates of its test, and how it departed from its plan (RunDeviations).
void AddRunToReportInput(const KeptRun& run, PdfReportInput& input);
// The same of the run that record keeps now, under header.
void AddRunToReportInput(const RunRecord& record, const CTestProperty& header, PdfReportInput& input);

// How a run departed from its plan: it went on from an interrupted run
// (strRestoredFrom), steps of notes that did not run to their end
// (stepDone says which did), and a run that did not complete (strOutcome).
QStringList RunDeviations(const QString& strRestoredFrom, const RunNotes& notes,
                          const std::function<bool(int)>& stepDone, const QString& strOutcome);

// What the run's sealed record adds to the document: its name and seal (or
// why it has none), who performed and approved it, the generator and the
// equipment it used, and its amendments.
void AddAuditToReportInput(const RunAudit& audit, const QString& strRun, const QString& strSeal,
                           PdfReportInput& input);
