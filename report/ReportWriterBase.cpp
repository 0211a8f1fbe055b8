/*
 * Holds what the report writers share, and drives progress and cancelling from the row loop
 * through Continue.
 */
#include "report/ReportWriterBase.h"

namespace {

// Steps between two reports of progress.
constexpr int64_t kProgressSteps = 4096;

} // namespace

void ReportWriterBase::SetNotes(const RunNotes* pNotes, PerformanceCriteria::Criterion nCriterion)
{
    // Keeps the pointer, not a copy: the notes must outlive the writing.
    m_pNotes = pNotes;
    m_nCriterion = nCriterion;
}

void ReportWriterBase::SetProgress(Progress progress)
{
    m_progress = std::move(progress);
}

void ReportWriterBase::SetCancelled(Cancelled cancelled)
{
    m_cancelled = std::move(cancelled);
}

CReportResult ReportWriterBase::CreateInFolder(const QString& strFolder, const QDateTime& time, const Opener& open)
{
    CReportResult result = SaveInFolder(strFolder, time);
    if (result.m_nCode == CReportResult::REPORT_SAVED)
        result.m_nCode = open(result.m_strPath) ? CReportResult::REPORT_OPENED : CReportResult::REPORT_NOT_OPENED;
    return result;
}

bool ReportWriterBase::Continue(int64_t nStep, int64_t nRows)
{
    // With 10000 rows, the callbacks run at 4096, 8192 and 10000.
    if (nStep % kProgressSteps != 0 && nStep != nRows)
        return true;
    if (m_progress)
        m_progress(nStep, nRows);
    if (m_cancelled && m_cancelled())
        m_bCancelled = true;
    // The flag is not cleared here, but steps in between return true, so a writer must stop at the
    // first false.
    return !m_bCancelled;
}
