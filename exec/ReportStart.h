#pragma once

#include "report/CReportResult.h"

#include <QList>

class CKestrixDoc;
class QWidget;
class ReportJob;
class RunRecord;
struct RunServices;

// Asks which documents the report is made of and makes the job that writes
// them, owned by pParent and not yet started. None when the operator
// cancels, or when the document is asked for and the header lacks a
// mandatory field or no report number can be taken: that is told.
ReportJob* MakeReportJob(const CKestrixDoc& doc, const RunServices& services, const RunRecord& record, QWidget* pParent);

// The results of job once written: its document is issued, recorded in the
// run's journal, or else removed and its number given back.
QList<CReportResult> IssueReports(const ReportJob& job, const RunServices& services, RunRecord& record,
                                  QList<CReportResult> results);
