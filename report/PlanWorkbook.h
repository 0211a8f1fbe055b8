#pragma once

#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/StepNotes.h"
#include "report/CReportWriter.h"

#include <QString>

class KeptPlanRun;
#include <QStringList>
#include <memory>
#include <vector>

// The workbook of a test plan's run: the sheets of each port that ran, in
// the plan's order, each made from its port's run journal with the
// judgements, observations and header it holds.
class PlanWorkbook
{
public:
    // A port without a run (skipped, or never reached) has no sheets.
    PlanWorkbook(const KeptPlanRun& plan, const QString& strJournalFolder);
    PlanWorkbook(const PlanWorkbook&) = delete;
    PlanWorkbook& operator=(const PlanWorkbook&) = delete;

    // No port ran, so there is nothing to report.
    bool IsEmpty() const { return !m_pWriter; }
    // The journals that could not be read, one a line; their ports have no sheets.
    QString Problems() const { return m_strProblems; }
    // Saves the workbook as CReportWriter does; only when not empty.
    CReportWriter& Writer() { return *m_pWriter; }

private:
    struct Port {
        CKestrixDoc doc;
        RunNotes notes;
        CTestProperty header;
        std::unique_ptr<CReportWriter> pWriter;
    };

    std::vector<std::unique_ptr<Port>> m_ports; // each writer refers to its port
    std::unique_ptr<CReportWriter> m_pWriter;
    QString m_strProblems;
};
