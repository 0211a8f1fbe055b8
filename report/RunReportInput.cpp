/*
 * Fills a PDF report's input from a run, either one kept in a journal or one held in a RunRecord.
 * Both overloads set the times and the deviations first, then add the audit and the photos. That
 * order matters: AddAuditToReportInput uses testStarted as the performer's signing time and
 * appends to runDeviations, which the overloads assign afresh.
 */
#include "report/RunReportInput.h"

#include "records/JournalRecords.h"
#include "records/KeptRun.h"
#include "records/RunRecord.h"
#include "records/RunAudit.h"

#include <QList>
#include <algorithm>

namespace {

// A generator of the register chosen for the run that is not the one that
// answered: the test ran on other equipment than recorded.
QString OtherGenerator(const RunAudit& audit, const EquipmentRegister::Item& item)
{
    // With no generator on record, or an item of another kind, there is nothing to compare.
    if (!audit.generator || item.strKind.compare(QLatin1String("generator"), Qt::CaseInsensitive) != 0)
        return {};
    const RunAudit::Generator& answered = *audit.generator;
    // The register's type need only occur somewhere in the answered model or identity, in either
    // case of letters, since these may hold more text than the type.
    if (answered.strModel.contains(item.strType, Qt::CaseInsensitive) || answered.strIdentity.contains(item.strType, Qt::CaseInsensitive))
        return {};
    return QStringLiteral("The generator that answered (%1, \"%2\") is not the register's generator %3 (serial %4).")
        .arg(answered.strModel, answered.strIdentity, item.strType, item.strSerial);
}

void AddPhotos(const RunAudit& audit, const QString& strFolder, PdfReportInput& input)
{
    for (const SetUpPhoto& photo : audit.photos)
        input.photos.push_back({strFolder + u'/' + photo.strFile, photo.strCaption, photo.strSha256});
}

} // namespace

void AddRunToReportInput(const KeptRun& run, PdfReportInput& input)
{
    // Zero means no start time: testStarted is left as it was, and with it the time of the
    // performer's signature.
    if (run.m_header.m_timeTest != 0)
        input.testStarted = QDateTime::fromSecsSinceEpoch(run.m_header.m_timeTest);
    input.testEnded = run.m_testEnded;
    // Assigned, not appended, so this has to come before AddAuditToReportInput adds generator
    // mismatches to the list.
    input.runDeviations = RunDeviations(
        run.m_strRestoredFrom, run.m_notes, [&run](int nStep) { return run.m_steps.At(nStep).bDone; }, run.TestEnding());
    AddAuditToReportInput(run.m_audit, run.Name(), run.SealText(), input);
    AddPhotos(run.m_audit, SetUpPhoto::FolderOf(run.m_strPath), input);
}

void AddRunToReportInput(const RunRecord& record, const CTestProperty& header, PdfReportInput& input)
{
    // The header comes from the caller here, while a kept run carries its own.
    if (header.m_timeTest != 0)
        input.testStarted = QDateTime::fromSecsSinceEpoch(header.m_timeTest);
    input.testEnded = record.LastTestEnd();
    input.runDeviations = RunDeviations(
        record.RestoredFrom(), record.Notes(), [&record](int nStep) { return record.StepDone(nStep); },
        record.LastOutcome());
    AddAuditToReportInput(record.Audit(), record.Name(), record.SealText(), input);
    AddPhotos(record.Audit(), record.PhotoFolder(), input);
}

QStringList RunDeviations(const QString& strRestoredFrom, const RunNotes& notes,
                          const std::function<bool(int)>& stepDone, const QString& strOutcome)
{
    QStringList deviations;
    if (!strRestoredFrom.isEmpty())
        deviations << QString("The run goes on from the interrupted run %1.").arg(strRestoredFrom);
    QList<int> steps = notes.keys();
    // Sorted so that the deviations read in step order.
    std::sort(steps.begin(), steps.end());
    for (const int nStep : steps) {
        // Looks at steps that have notes; one without them is not listed even if it was not done.
        // Steps count from 0 inside and from 1 in the text, so nStep 4 is told as "Step 5".
        if (!stepDone(nStep))
            deviations << QString("Step %1 was stopped before its end.").arg(nStep + 1);
    }
    if (strOutcome != JournalRecords::kHowCompleted)
        deviations << "The run ended: " + strOutcome + ".";
    return deviations;
}

void AddAuditToReportInput(const RunAudit& audit, const QString& strRun, const QString& strSeal,
                           PdfReportInput& input)
{
    input.strRunName = strRun;
    input.strSeal = strSeal;
    // Without a name, performed is not set, and SignedByAll in PlanPdfReport then leaves the whole
    // plan without a performer's signature.
    if (!audit.performer.strName.isEmpty())
        input.performed = PdfReportInput::Signature{audit.PerformerText(), input.testStarted};
    // A voided approval counts as none, so approved is not set from it.
    if (audit.approval && !audit.approval->bVoid) {
        input.approved = PdfReportInput::Signature{
            QStringLiteral("%1 (%2)").arg(audit.approval->strBy, audit.approval->strLogin), audit.approval->time};
    }
    if (audit.generator) {
        input.strGenerator = QStringLiteral("%1, %2, firmware %3, on %4")
                                 .arg(audit.generator->strModel, audit.generator->strIdentity,
                                      audit.generator->strFirmware, audit.generator->strPort);
    }
    for (const EquipmentRegister::Item& item : audit.equipment) {
        input.equipment.push_back({item.strKind + u' ' + item.strType, item.strSerial, item.due});
        // The item stays in the equipment list even when it does not match; the mismatch is told
        // as a deviation beside it.
        if (const QString strOther = OtherGenerator(audit, item); !strOther.isEmpty())
            input.runDeviations << strOther;
    }
    for (const RunAudit::Amendment& amendment : audit.amendments) {
        // Changes "A" and "B" with the reason "typo" read "A; B. Reason: typo".
        input.amendments.push_back(
            {amendment.time, amendment.strBy, amendment.ChangeTexts().join(QStringLiteral("; ")) + QStringLiteral(". Reason: ") + amendment.strReason});
    }
}
