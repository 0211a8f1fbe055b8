#pragma once

class CKestrixDoc;
class QWidget;
class ReportJob;
class RunRecord;
struct RunServices;

// Asks which documents the report is made of and makes the job that writes
// them, owned by pParent and not yet started. None when the operator
// cancels, or when the document is asked for and the header lacks a
// mandatory field: that is told, naming the fields.
ReportJob* MakeReportJob(const CKestrixDoc& doc, const RunServices& services, const RunRecord& record, QWidget* pParent);
