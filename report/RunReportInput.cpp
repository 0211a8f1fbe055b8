#include "report/RunReportInput.h"

#include "records/JournalRecords.h"
#include "records/KeptRun.h"
#include "records/RunAudit.h"

#include <QList>
#include <algorithm>

void AddRunToReportInput(const KeptRun& run, PdfReportInput& input)
{
    input.strRunName = run.Name();
    if (run.m_header.m_timeTest != 0)
        input.testStarted = QDateTime::fromSecsSinceEpoch(run.m_header.m_timeTest);
    QList<int> steps = run.m_notes.keys();
    std::sort(steps.begin(), steps.end());
    for (const int nStep : steps) {
        if (!run.m_steps.At(nStep).bDone)
            input.runDeviations << QString("Step %1 was stopped before its end.").arg(nStep + 1);
    }
    if (const QString strOutcome = run.Outcome(); strOutcome != JournalRecords::kHowCompleted)
        input.runDeviations << "The run ended: " + strOutcome + ".";
    AddAuditToReportInput(run.m_audit, run.Name(), run.SealText(), input);
}

void AddAuditToReportInput(const RunAudit& audit, const QString& strRun, const QString& strSeal,
                           PdfReportInput& input)
{
    input.strRunName = strRun;
    input.strSeal = strSeal;
    if (!audit.performer.strName.isEmpty())
        input.performed = PdfReportInput::Signature{audit.PerformerText(), input.testStarted};
    if (audit.approval && !audit.approval->bVoid) {
        input.approved = PdfReportInput::Signature{
            QStringLiteral("%1 (%2)").arg(audit.approval->strBy, audit.approval->strLogin), audit.approval->time};
    }
    if (audit.generator) {
        input.strGenerator = QStringLiteral("%1, %2, firmware %3, on %4")
                                 .arg(audit.generator->strModel, audit.generator->strIdentity,
                                      audit.generator->strFirmware, audit.generator->strPort);
    }
    for (const EquipmentRegister::Item& item : audit.equipment)
        input.equipment.push_back({item.strKind + u' ' + item.strType, item.strSerial, item.due});
    for (const RunAudit::Amendment& amendment : audit.amendments) {
        input.amendments.push_back(
            {amendment.time, amendment.strBy, amendment.ChangeTexts().join(QStringLiteral("; ")) + QStringLiteral(". Reason: ") + amendment.strReason});
    }
}
