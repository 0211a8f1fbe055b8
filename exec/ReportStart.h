#pragma once

#include "report/CReportResult.h"

#include <QList>

class CKestrixDoc;
class CTestProperty;
class QWidget;
class ReportJob;
class RunRecord;
struct PdfReportInput;
struct RunServices;

// Has every blank mandatory field of header marked N/A with a reason in
// input, in a dialog; false, with the message that no report was made for
// want of the fields it names, when the operator cancels it.
bool MarkMissingFields(const CTestProperty& header, PdfReportInput& input, QWidget* pParent, QString& strRefusal);

// Asks which documents the report is made of and makes the job that writes
// them, owned by pParent and not yet started. None when the operator
// cancels, or when the document is asked for and the header lacks a
// mandatory field or no report number can be taken: that is told.
ReportJob* MakeReportJob(const CKestrixDoc& doc, const RunServices& services, const RunRecord& record, QWidget* pParent);

// The results of job once written: its document is issued, recorded in the
// run's journal, or else removed and its number given back.
QList<CReportResult> IssueReports(const ReportJob& job, const RunServices& services, RunRecord& record,
                                  QList<CReportResult> results);
