#include "exec/ReportStart.h"

#include "data/CKestrixDoc.h"
#include "exec/CReportFormatDlg.h"
#include "exec/RunServices.h"
#include "records/RunRecord.h"
#include "report/MandatoryFields.h"
#include "report/ReportFolder.h"
#include "report/RunReportInput.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

ReportJob* MakeReportJob(const CKestrixDoc& doc, const RunServices& services, const RunRecord& record, QWidget* pParent)
{
    CReportFormatDlg format(pParent);
    if (ModalRunner::Run(format) != QDialog::Accepted)
        return nullptr;
    PdfReportInput input;
    if (format.Formats() & ReportJob::FORMAT_PDF) {
        if (const QStringList missing = MandatoryFields::Missing(services.testProperty, input.notApplicable);
            !missing.isEmpty()) {
            MessageService::Show(
                CReportResult::NotCreated(ReportFolder::DefaultPath(), MandatoryFields::Refusal(missing)).Message());
            return nullptr;
        }
        if (services.testProperty.m_timeTest != 0)
            input.testStarted = QDateTime::fromSecsSinceEpoch(services.testProperty.m_timeTest);
        AddAuditToReportInput(record.Audit(), record.Name(), record.SealText(), input);
        if (services.identifyReport)
            services.identifyReport(input.strRunName, input);
        input.issued = QDateTime::currentDateTime();
    }
    auto* pJob = new ReportJob(doc.m_Setting, doc.m_listExecData, services.testProperty, record.Notes(),
                               record.RequiredCriterion(), pParent);
    pJob->SetFormats(format.Formats(), input);
    return pJob;
}
