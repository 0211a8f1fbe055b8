#include "report/ReportIssue.h"

#include "records/RunRecord.h"
#include "report/PdfReportInput.h"

#include <QFile>

CReportResult RecordIssuedReport(RunRecord& record, const PdfReportInput& input, const CReportResult& written)
{
    if (!written.Saved() || !record.HasJournal())
        return written;
    QString strError;
    if (record.IssueReport(input.strNumber, input.strSupersedes, strError))
        return written;
    QFile::remove(written.m_strPath);
    return CReportResult::NotCreated(written.m_strFolder, strError);
}
