/*
 * Takes a report from the operator's choice of documents to the outcome of writing them.
 * MakeReportJob asks for the formats and, when the PDF is among them, gathers the run's data, the
 * N/A marks, the reason for a reissue and a report number in one PdfReportInput, which goes into
 * the job. IssueReports comes after the job has written: it records the PDF in the run or gives
 * its number back. Between the two calls the number is taken but not yet recorded.
 */
#include "exec/ReportStart.h"

#include "data/CKestrixDoc.h"
#include "data/TypedText.h"
#include "exec/CNotApplicableDlg.h"
#include "exec/CReportFormatDlg.h"
#include "exec/ReportStore.h"
#include "exec/RunServices.h"
#include "records/RunRecord.h"
#include "report/MandatoryFields.h"
#include "report/ReportFolder.h"
#include "report/ReportIssue.h"
#include "report/RunReportInput.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QInputDialog>

namespace {

// The result is false whatever happens, so that a caller can tell the operator and give up in one
// return statement.
bool Refuse(const QString& strReason)
{
    MessageService::Show(CReportResult::NotCreated(ReportFolder::DefaultPath(), strReason).Message());
    return false;
}

// A document that replaces another says why; false, with the refusal, when
// the question is cancelled or its answer cannot be taken.
bool AskWhySuperseded(PdfReportInput& input, QWidget* pParent, QString& strRefusal)
{
    if (input.strSupersedes.isEmpty())
        return true;
    QInputDialog ask(pParent);
    ask.setObjectName(QStringLiteral("supersedesReasonDialog"));
    ask.setWindowTitle(QStringLiteral("Report Reissue"));
    ask.setLabelText(QStringLiteral("This document supersedes %1. Why is it issued again?").arg(input.strSupersedes));
    // OK with a blank answer counts as a cancel: the reason is mandatory once a number is
    // superseded.
    if (ModalRunner::Run(ask) != QDialog::Accepted || ask.textValue().trimmed().isEmpty()) {
        strRefusal = QStringLiteral("a document that supersedes %1 needs the reason why").arg(input.strSupersedes);
        return false;
    }
    // FieldProblem's text doubles as the verdict: empty means the reason can be taken, anything
    // else is the refusal shown.
    strRefusal = TypedText::FieldProblem(QStringLiteral("The reason"), ask.textValue());
    input.strSupersedesReason = ask.textValue().trimmed();
    return strRefusal.isEmpty();
}

// What identifies the document and what the run adds to it; false, told,
// when it cannot be issued.
bool PrepareDocument(const RunServices& services, const RunRecord& record, PdfReportInput& input, QWidget* pParent)
{
    const CTestProperty& header = services.testProperty;
    // The run's data must be in input before the mandatory fields are checked, as the check reads
    // both the header and input.
    AddRunToReportInput(record, header, input);
    // Cancel there makes no report: that is no failure to save one.
    if (QString strRefusal; !MarkMissingFields(header, input, pParent, strRefusal)) {
        MessageService::Show(strRefusal);
        return false;
    }
    // Empty when the run has no earlier report; AskWhySuperseded then asks nothing.
    input.strSupersedes = record.Audit().LastReportNumber();
    if (QString strRefusal; !AskWhySuperseded(input, pParent, strRefusal))
        return Refuse(strRefusal);
    // Taken after the questions, so that a cancelled dialog uses up no report number.
    if (QString strError; !services.reports.Identify(header.m_strReportPrefix, input, strError))
        return Refuse(strError);
    input.issued = QDateTime::currentDateTime();
    return true;
}

} // namespace

bool MarkMissingFields(const CTestProperty& header, PdfReportInput& input, QWidget* pParent, QString& strRefusal)
{
    const QStringList missing = MandatoryFields::MissingKeys(header, input);
    if (missing.isEmpty())
        return true;
    CNotApplicableDlg marks(missing, pParent);
    if (ModalRunner::Run(marks) != QDialog::Accepted) {
        // Nothing failed: the operator chose not to go on.
        strRefusal = QStringLiteral("No report was made: %1.").arg(MandatoryFields::Refusal(MandatoryFields::Missing(header, input)));
        return false;
    }
    // Set only on OK; a cancel leaves input as it came.
    input.notApplicable = marks.Marks();
    return true;
}

ReportJob* MakeReportJob(const CKestrixDoc& doc, const RunServices& services, const RunRecord& record, QWidget* pParent)
{
    CReportFormatDlg format(services.reports.LastFormats(), pParent);
    if (ModalRunner::Run(format) != QDialog::Accepted)
        return nullptr;
    // A choice that cannot be kept is told but does not stop the report.
    if (QString strError; !services.reports.SaveFormats(format.Formats(), strError))
        MessageService::Show(QStringLiteral("The choice of documents could not be kept: %1").arg(strError));
    PdfReportInput input;
    // Without the PDF, input stays empty and no number is taken.
    if ((format.Formats() & ReportJob::FORMAT_PDF) && !PrepareDocument(services, record, input, pParent))
        return nullptr;
    auto* pJob = new ReportJob(doc.m_Setting, doc.m_listExecData, services.testProperty, record.Notes(),
                               record.RequiredCriterion(), pParent);
    pJob->SetFormats(format.Formats(), input);
    return pJob;
}

QList<CReportResult> IssueReports(const ReportJob& job, const RunServices& services, RunRecord& record,
                                  QList<CReportResult> results)
{
    if (!(job.GetFormats() & ReportJob::FORMAT_PDF) || results.isEmpty())
        return results;
    // A reference into results, so the outcome and any note below reach the list that is returned.
    CReportResult& document = results.last(); // the workbook's comes first
    document = RecordIssuedReport(record, job.DocumentInput(), document);
    // Tested after RecordIssuedReport, whose result replaces the writer's: a document that was
    // written but not recorded gives its number back too.
    if (QString strError;
        !document.Saved() && !services.reports.Withdraw(services.testProperty.m_strReportPrefix, job.DocumentInput(), strError))
        document.AddNote(strError);
    return results;
}
