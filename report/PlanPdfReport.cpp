/*
 * Builds the report of a plan run from the latest run of each port. The constructor walks the
 * ports in plan order, adds a summary row for each, and has MakePort turn a run into a section
 * with its own input and writer. The results of those sections are combined into the plan's
 * result, their writers are added to the front's writer, and Sign derives the plan's signatures
 * from the sections' inputs.
 */
#include "report/PlanPdfReport.h"

#include "data/ChoiceTable.h"
#include "records/JournalFolder.h"
#include "records/KeptPlanRun.h"
#include "report/OverallResult.h"
#include "report/RunReportInput.h"

PlanPdfReport::PlanPdfReport(const KeptPlanRun& plan, const JournalFolder& runs,
                             const QHash<QString, QString>& notApplicable)
{
    m_input.notApplicable = notApplicable;
    m_input.strRunName = plan.Name();
    m_input.strSeal = plan.m_chain.SealText();
    m_input.strSupersedes = plan.m_strLastReportNumber;
    int nPlanResult = RESULT_PASS;
    for (size_t i = 0; i < plan.m_ports.size(); ++i) {
        const KeptPlanRun::Port& planned = plan.m_ports[i];
        // Counted over the whole plan, so port 3 stays number 3 even when port 2 has no section.
        const int nNumber = int(i) + 1;
        PdfReportInput::PlanPort row{nNumber, planned.strName, planned.strCoupling, planned.strLevel, planned.strCriterion,
                                     QStringLiteral("not run")};
        if (!planned.strSkipped.isEmpty()) {
            row.strResult = QStringLiteral("skipped: ") + planned.strSkipped;
            m_input.runDeviations << QStringLiteral("Port %1 (%2) was skipped: %3.").arg(nNumber).arg(planned.strName, planned.strSkipped);
        }
        // The last run stands for the port; earlier ones do not enter the report.
        if (!planned.runs.isEmpty()) {
            if (std::unique_ptr<Port> pPort = MakePort(nNumber, planned.strName, runs.Find(planned.runs.last()), notApplicable)) {
                const int nResult = OverallResult(pPort->doc.m_listExecData);
                row.strResult = ChoiceText(kResultChoices, nResult);
                nPlanResult = CombineJudgement(nPlanResult, nResult);
                m_ports.push_back(std::move(pPort));
            }
        }
        m_input.planPorts.push_back(row);
    }
    m_input.strPlanResult = ChoiceText(kResultChoices, nPlanResult);
    // m_pWriter stays null here, which is what IsEmpty tells and why Writer must not be called
    // then.
    if (m_ports.empty())
        return;
    const Port& first = *m_ports.front();
    // A copy, so changes made through Header leave the first port's own section as it is.
    m_header = first.run.m_header;
    m_pWriter = std::make_unique<PdfReportWriter>(first.doc.m_Setting, first.doc.m_listExecData, m_header, m_input);
    for (const std::unique_ptr<Port>& pPort : m_ports)
        m_pWriter->AddPort(pPort->nNumber, pPort->strName, *pPort->pWriter);
    Sign();
}

std::unique_ptr<PlanPdfReport::Port> PlanPdfReport::MakePort(int nNumber, const QString& strName, const KeptRun& run,
                                                             const QHash<QString, QString>& notApplicable)
{
    QString strError;
    std::optional<CKestrixDoc> doc = run.MakeDocument(strError);
    if (!doc) {
        m_strProblems += QStringLiteral("%1: %2\n").arg(strName, strError);
        return nullptr;
    }
    // The port is on the heap before its writer is made from its members, so their addresses hold
    // when m_ports grows.
    auto pPort = std::make_unique<Port>(Port{nNumber, strName, std::move(*doc), run, {}, nullptr});
    pPort->input.notApplicable = notApplicable;
    // Also fills in the signatures that SignedByAll reads later.
    AddRunToReportInput(pPort->run, pPort->input);
    pPort->pWriter = std::make_unique<PdfReportWriter>(pPort->doc.m_Setting, pPort->doc.m_listExecData,
                                                       pPort->run.m_header, pPort->input);
    pPort->pWriter->SetNotes(&pPort->run.m_notes, pPort->run.m_criterion);
    return pPort;
}

void PlanPdfReport::MarkNotApplicable(const QHash<QString, QString>& notApplicable)
{
    m_input.notApplicable = notApplicable;
    for (const std::unique_ptr<Port>& pPort : m_ports)
        pPort->input.notApplicable = notApplicable;
}

// The plan run is performed and approved by those who performed and
// approved the runs of its ports, once each of them is signed.
void PlanPdfReport::Sign()
{
    m_input.performed = SignedByAll(&PdfReportInput::performed);
    m_input.approved = SignedByAll(&PdfReportInput::approved);
}

// Everyone who signed that part of a port's run, once each, with the time
// the last of them signed; none while a port's run is not signed.
std::optional<PdfReportInput::Signature>
PlanPdfReport::SignedByAll(std::optional<PdfReportInput::Signature> PdfReportInput::*pSignature) const
{
    QStringList names;
    // Starts invalid, which Qt orders before every valid time, so the first valid time replaces
    // it.
    QDateTime last;
    for (const std::unique_ptr<Port>& pPort : m_ports) {
        const std::optional<PdfReportInput::Signature>& signature = pPort->input.*pSignature;
        if (!signature)
            return std::nullopt;
        names.append(signature->strName);
        last = std::max(last, signature->time);
    }
    // Keeps the first of equal names: A at 10:00, B at 11:00 and A at 12:00 give "A, B" at 12:00.
    // Without ports this would be a signature with no name, but the constructor returns before
    // Sign in that case.
    names.removeDuplicates();
    return PdfReportInput::Signature{names.join(QStringLiteral(", ")), last};
}
