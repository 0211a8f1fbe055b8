#pragma once

#include "report/CReportResult.h"

class PlanJournal;
class RunRecord;
struct PdfReportInput;

// A report document of a run that keeps a journal is issued only once the
// journal records its number (and the one it supersedes). When the record
// cannot be written, the document just written is removed again and the
// result says why; a run without a journal has nowhere to record it.
CReportResult RecordIssuedReport(RunRecord& record, const PdfReportInput& input, const CReportResult& written);
// The same for the document of a plan run, issued under the plan journal's seal.
CReportResult RecordIssuedReport(PlanJournal& journal, const QByteArray& seal, const PdfReportInput& input,
                                 const CReportResult& written);
