#include "report/PlanWorkbook.h"

#include "records/JournalFolder.h"

PlanWorkbook::PlanWorkbook(const QStringList& portNames, const QStringList& portRuns,
                           const QString& strJournalFolder)
{
    const JournalFolder journals(strJournalFolder);
    for (int i = 0; i < portRuns.size() && i < portNames.size(); ++i) {
        if (portRuns[i].isEmpty())
            continue;
        const KeptRun run = journals.Find(portRuns[i]);
        QString strError;
        std::optional<CKestrixDoc> doc = run.MakeDocument(strError);
        if (!doc) {
            m_strProblems += QStringLiteral("%1: %2\n").arg(portNames[i], strError);
            continue;
        }
        auto pPort = std::make_unique<Port>(Port{std::move(*doc), run.m_notes, run.m_header, nullptr});
        pPort->pWriter = std::make_unique<CReportWriter>(pPort->doc.m_Setting, pPort->doc.m_listExecData, pPort->header);
        pPort->pWriter->SetNotes(&pPort->notes, run.m_criterion);
        if (!m_pWriter)
            m_pWriter = std::make_unique<CReportWriter>(pPort->doc.m_Setting, pPort->doc.m_listExecData, pPort->header);
        m_pWriter->AddPort(portNames[i], *pPort->pWriter);
        m_ports.push_back(std::move(pPort));
    }
}
