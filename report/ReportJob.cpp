/*
 * Writes the reports on a worker thread and hands the outcome back to the job's own thread.
 * SetFormats and SetAudit come before StartInFolder, since the worker reads those members without
 * a lock. Progress arrives as queued calls, cancelling goes through an atomic flag, and m_results
 * belongs to the worker until OnThreadFinished has waited for it.
 */
#include "report/ReportJob.h"

#include "data/BlockTerminationSignals.h"
#include "report/CReportWriter.h"
#include "report/PdfReportWriter.h"

#include <QThread>

ReportJob::ReportJob(CSettingData setting, CExecList steps, CTestProperty header, RunNotes notes,
                     PerformanceCriteria::Criterion nCriterion, QObject* pParent)
    : QObject(pParent)
    , m_setting(std::move(setting))
    , m_steps(std::move(steps))
    , m_header(std::move(header))
    , m_notes(std::move(notes))
    , m_nCriterion(nCriterion)
{
}

ReportJob::~ReportJob()
{
    if (!m_pThread)
        return;
    // Set before waiting, so the writer can stop early instead of finishing the report.
    m_bCancel = true;
    m_pThread->wait();
}

void ReportJob::SetFormats(Formats nFormats, PdfReportInput input)
{
    m_nFormats = nFormats;
    m_input = std::move(input);
}

void ReportJob::SetAudit(const RunAudit& audit, const QString& strRun, const QString& strSeal)
{
    m_audit = audit;
    m_strRun = strRun;
    m_strSeal = strSeal;
}

void ReportJob::StartInFolder(const QString& strFolder, const QDateTime& time)
{
    // Folder and time are captured by copy, as the caller's references may be gone when the thread
    // runs.
    m_pThread.reset(QThread::create([this, strFolder, time] {
        BlockTerminationSignals();
        const auto write = [this, &strFolder, &time](ReportWriterBase& writer) {
            writer.SetNotes(&m_notes, m_nCriterion);
            writer.SetProgress([this](int64_t nWritten, int64_t nRows) {
                QMetaObject::invokeMethod(this, [this, nWritten, nRows] { emit Progress(nWritten, nRows); },
                                          Qt::QueuedConnection);
            });
            writer.SetCancelled([this] { return m_bCancel.load(); });
            m_results << writer.SaveInFolder(strFolder, time);
        };
        // The formats are bits, so FORMAT_BOTH enters both branches, and their order puts the
        // workbook's result first.
        if (m_nFormats & FORMAT_WORKBOOK) {
            CReportWriter workbook(m_setting, m_steps, m_header);
            workbook.SetNotApplicable(m_input.notApplicable);
            if (m_audit)
                workbook.SetAudit(&*m_audit, m_strRun, m_strSeal);
            write(workbook);
        }
        if (m_nFormats & FORMAT_PDF) {
            PdfReportWriter document(m_setting, m_steps, m_header, m_input);
            write(document);
        }
    }));
    connect(m_pThread.get(), &QThread::finished, this, &ReportJob::OnThreadFinished, Qt::QueuedConnection);
    m_pThread->start();
}

void ReportJob::Cancel()
{
    m_bCancel = true;
}

void ReportJob::OnThreadFinished()
{
    m_pThread->wait(); // finished comes just before the thread's very end
    // Released before the signal, so receivers find the job without a thread.
    m_pThread.reset();
    emit Finished(m_results);
}
