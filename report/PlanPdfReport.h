#pragma once

#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/KeptRun.h"
#include "report/PdfReportInput.h"
#include "report/PdfReportWriter.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class JournalFolder;
class KeptPlanRun;

// The report document of a test plan's run: the front from its first
// port's header, a summary of every port of the plan (port, coupling,
// level, criterion, result), then a section for each port that ran, made
// from its run journal with its judgements, observations and sealed record.
class PlanPdfReport
{
public:
    // notApplicable: the blank header fields marked not applicable, and why.
    PlanPdfReport(const KeptPlanRun& plan, const JournalFolder& runs, const QHash<QString, QString>& notApplicable);
    PlanPdfReport(const PlanPdfReport&) = delete;
    PlanPdfReport& operator=(const PlanPdfReport&) = delete;

    // No port ran, so there is nothing to report.
    bool IsEmpty() const { return !m_pWriter; }
    // The journals that could not be read, one a line; their ports have no section.
    QString Problems() const { return m_strProblems; }
    // The header the front shows: the first port's, to be changed before writing.
    CTestProperty& Header() { return m_header; }
    // The number, issue date and program are set here before writing.
    PdfReportInput& Input() { return m_input; }
    // Only when not empty.
    PdfReportWriter& Writer() { return *m_pWriter; }
    // Marks blank header fields not applicable, with why, in every section.
    void MarkNotApplicable(const QHash<QString, QString>& notApplicable);

private:
    struct Port {
        int nNumber; // in the plan
        QString strName;
        CKestrixDoc doc;
        KeptRun run;
        PdfReportInput input;
        std::unique_ptr<PdfReportWriter> pWriter;
    };
    // The port's section; none, told in Problems, when its journal cannot be read.
    std::unique_ptr<Port> MakePort(int nNumber, const QString& strName, const KeptRun& run,
                                   const QHash<QString, QString>& notApplicable);
    void Sign();
    std::optional<PdfReportInput::Signature>
    SignedByAll(std::optional<PdfReportInput::Signature> PdfReportInput::*pSignature) const;

    std::vector<std::unique_ptr<Port>> m_ports; // each writer refers to its port
    CTestProperty m_header;
    PdfReportInput m_input;
    std::unique_ptr<PdfReportWriter> m_pWriter;
    QString m_strProblems;
};
