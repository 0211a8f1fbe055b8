#pragma once

#include "data/CExecData.h"
#include "data/CSettingData.h"
#include "records/CTestProperty.h"
#include "records/RunAudit.h"
#include "records/StepNotes.h"
#include "report/CReportResult.h"
#include "report/PdfReportInput.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

class QThread;

// Writes the report's workbook, its document or both on a thread of its own,
// from its own copy of the setting, the steps and the header, so the run
// goes on meanwhile. It tells its progress, can be cancelled, and tells its
// results once its thread has ended. Going away cancels it and waits for its thread.
class ReportJob : public QObject
{
    Q_OBJECT

public:
    enum Formats { FORMAT_WORKBOOK = 1, FORMAT_PDF = 2, FORMAT_BOTH = FORMAT_WORKBOOK | FORMAT_PDF };

    ReportJob(CSettingData setting, CExecList steps, CTestProperty header, RunNotes notes,
              PerformanceCriteria::Criterion nCriterion, QObject* pParent = nullptr);

    // The document too, or in place of the workbook; by default the workbook only.
    void SetFormats(Formats nFormats, PdfReportInput input);
    Formats GetFormats() const { return m_nFormats; }
    // What identifies the document.
    const PdfReportInput& DocumentInput() const { return m_input; }
    // The run's record for the report, copied: before StartInFolder.
    void SetAudit(const RunAudit& audit, const QString& strRun, const QString& strSeal);
    // Saves into strFolder under new names made from time.
    void StartInFolder(const QString& strFolder, const QDateTime& time);
    // Nothing more is saved; Finished tells the results, REPORT_CANCELLED
    // for what was not already saved.
    void Cancel();

    ~ReportJob() override;

signals:
    void Progress(qint64 nWritten, qint64 nRows);
    // The workbook's result first.
    void Finished(const QList<CReportResult>& results);

private:
    void OnThreadFinished();

    const CSettingData m_setting;
    const CExecList m_steps;
    const CTestProperty m_header;
    const RunNotes m_notes;
    const PerformanceCriteria::Criterion m_nCriterion;
    Formats m_nFormats = FORMAT_WORKBOOK;
    PdfReportInput m_input;
    std::optional<RunAudit> m_audit;
    QString m_strRun;
    QString m_strSeal;
    std::unique_ptr<QThread> m_pThread;
    std::atomic_bool m_bCancel{false};
    QList<CReportResult> m_results; // the thread's, read once it has ended
};
