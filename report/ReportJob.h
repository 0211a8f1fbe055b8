#pragma once

#include "data/CExecData.h"
#include "data/CSettingData.h"
#include "records/CTestProperty.h"
#include "records/RunAudit.h"
#include "records/StepNotes.h"
#include "report/CReportResult.h"

#include <QDateTime>
#include <QObject>
#include <atomic>
#include <memory>
#include <optional>

class QThread;

// Writes a report workbook on a thread of its own, from its own copy of the
// setting, the steps and the header, so the run goes on meanwhile. It tells
// its progress, can be cancelled, and tells its result once its thread has
// ended. Going away cancels it and waits for its thread.
class ReportJob : public QObject
{
    Q_OBJECT

public:
    ReportJob(CSettingData setting, CExecList steps, CTestProperty header, RunNotes notes,
              PerformanceCriteria::Criterion nCriterion, QObject* pParent = nullptr);
    ~ReportJob() override;

    // The run's record for the report, copied: before StartInFolder.
    void SetAudit(const RunAudit& audit, const QString& strRun, const QString& strSeal);
    // Saves into strFolder under a new name made from time.
    void StartInFolder(const QString& strFolder, const QDateTime& time);
    // Nothing is saved; Finished tells the result, REPORT_CANCELLED unless it
    // was already saved.
    void Cancel();

signals:
    void Progress(qint64 nWritten, qint64 nRows);
    void Finished(const CReportResult& result);

private:
    void OnThreadFinished();

    const CSettingData m_setting;
    const CExecList m_steps;
    const CTestProperty m_header;
    const RunNotes m_notes;
    const PerformanceCriteria::Criterion m_nCriterion;
    std::optional<RunAudit> m_audit;
    QString m_strRun;
    QString m_strSeal;
    std::unique_ptr<QThread> m_pThread;
    std::atomic_bool m_bCancel{false};
    CReportResult m_result; // the thread's, read once it has ended
};
