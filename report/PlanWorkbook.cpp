/*
 * Builds one workbook from the latest run of each port of a plan. Ports without a run are passed
 * over, and journals that give no document are noted in m_strProblems.
 */
#include "report/PlanWorkbook.h"

#include "records/JournalFolder.h"
#include "records/KeptPlanRun.h"

PlanWorkbook::PlanWorkbook(const KeptPlanRun& plan, const QString& strJournalFolder)
{
    const JournalFolder journals(strJournalFolder);
    for (const KeptPlanRun::Port& port : plan.m_ports) {
        if (port.runs.isEmpty())
            continue;
        const KeptRun run = journals.Find(port.runs.last());
        QString strError;
        std::optional<CKestrixDoc> doc = run.MakeDocument(strError);
        if (!doc) {
            m_strProblems += QStringLiteral("%1: %2\n").arg(port.strName, strError);
            continue;
        }
        // Made on the heap first, because the writers are built from its members, which must not
        // move.
        auto pPort = std::make_unique<Port>(Port{std::move(*doc), run.m_notes, run.m_header, nullptr});
        pPort->pWriter = std::make_unique<CReportWriter>(pPort->doc.m_Setting, pPort->doc.m_listExecData, pPort->header);
        pPort->pWriter->SetNotes(&pPort->notes, run.m_criterion);
        // The first readable port supplies the setting, steps and header of the workbook's main
        // writer, and is then added as a port like the others.
        if (!m_pWriter)
            m_pWriter = std::make_unique<CReportWriter>(pPort->doc.m_Setting, pPort->doc.m_listExecData, pPort->header);
        m_pWriter->AddPort(port.strName, *pPort->pWriter);
        m_ports.push_back(std::move(pPort));
    }
}
