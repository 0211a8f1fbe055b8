/*
 * Enters a saved report in the journal of its run or plan run, and takes the file away again when
 * the entry fails. The caller gets back either the result it passed in or a "not created" one with
 * the error.
 */
#include "report/ReportIssue.h"

#include "records/PlanJournal.h"
#include "records/RunRecord.h"
#include "report/PdfReportInput.h"

#include <QFile>

namespace {

CReportResult Withdrawn(const CReportResult& written, const QString& strError)
{
    QFile::remove(written.m_strPath);
    return CReportResult::NotCreated(written.m_strFolder, strError);
}

} // namespace

CReportResult RecordIssuedReport(RunRecord& record, const PdfReportInput& input, const CReportResult& written)
{
    // Without a saved file no number is recorded, so the journal names no report that was not
    // written.
    if (!written.Saved() || !record.HasJournal())
        return written;
    QString strError;
    return record.IssueReport(input.strNumber, input.strSupersedes, input.strSupersedesReason, strError) ? written : Withdrawn(written, strError);
}

CReportResult RecordIssuedReport(PlanJournal& journal, const QByteArray& seal, const PdfReportInput& input,
                                 const CReportResult& written)
{
    if (!written.Saved())
        return written;
    QString strError;
    return journal.ReportIssued(input.strNumber, input.strSupersedes, input.strSupersedesReason, seal, strError) ? written
                                                                                     : Withdrawn(written, strError);
}
