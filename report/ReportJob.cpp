#include "report/ReportJob.h"

#include "data/BlockTerminationSignals.h"
#include "report/CReportWriter.h"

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
    m_bCancel = true;
    m_pThread->wait();
}

void ReportJob::SetAudit(const RunAudit& audit, const QString& strRun, const QString& strSeal)
{
    m_audit = audit;
    m_strRun = strRun;
    m_strSeal = strSeal;
}

void ReportJob::StartInFolder(const QString& strFolder, const QDateTime& time)
{
    m_pThread.reset(QThread::create([this, strFolder, time] {
        BlockTerminationSignals();
        CReportWriter writer(m_setting, m_steps, m_header);
        writer.SetNotes(&m_notes, m_nCriterion);
        if (m_audit)
            writer.SetAudit(&*m_audit, m_strRun, m_strSeal);
        writer.SetProgress([this](int64_t nWritten, int64_t nRows) {
            QMetaObject::invokeMethod(this, [this, nWritten, nRows] { emit Progress(nWritten, nRows); },
                                      Qt::QueuedConnection);
        });
        writer.SetCancelled([this] { return m_bCancel.load(); });
        m_result = writer.SaveInFolder(strFolder, time);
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
    m_pThread.reset();
    emit Finished(m_result);
}
