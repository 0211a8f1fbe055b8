#pragma once

#include "report/CReportResult.h"

class RunRecord;
struct PdfReportInput;

// A report document of a run that keeps a journal is issued only once the
// journal records its number (and the one it supersedes). When the record
// cannot be written, the document just written is removed again and the
// result says why; a run without a journal has nowhere to record it.
CReportResult RecordIssuedReport(RunRecord& record, const PdfReportInput& input, const CReportResult& written);
