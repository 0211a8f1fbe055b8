#pragma once

#include "lab/PerformanceCriteria.h"
#include "records/StepNotes.h"
#include "report/CReportResult.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

// What the report's writers share: the run's notes and criterion, progress
// and cancelling while the step rows are written, and where the report goes.
class ReportWriterBase
{
public:
    using Opener = std::function<bool(const QString& strPath)>;
    // Told every so many steps how many of the rows of steps are written, on
    // the thread that writes the report.
    using Progress = std::function<void(int64_t nWritten, int64_t nRows)>;
    // Asked as often as progress is told; true ends the writing and nothing is saved.
    using Cancelled = std::function<bool()>;

    virtual ~ReportWriterBase() = default;

    // The report of a run: what each step adds to its row, the required
    // criterion and the decision rule.
    void SetNotes(const RunNotes* pNotes, PerformanceCriteria::Criterion nCriterion = PerformanceCriteria::Criterion::None);
    void SetProgress(Progress progress);
    void SetCancelled(Cancelled cancelled);

    // Saves into strFolder under a new name made from time, then opens it;
    // a name that is taken, by a symbolic link too, is passed over.
    CReportResult CreateInFolder(const QString& strFolder, const QDateTime& time, const Opener& open);
    // The same, opening nothing.
    virtual CReportResult SaveInFolder(const QString& strFolder, const QDateTime& time) = 0;
    // Saves exactly at strPath, never replacing anything there (a symbolic
    // link included) and creating nothing before the path is checked; opens nothing.
    virtual CReportResult CreateAt(const QString& strPath) = 0;

protected:
    // Tells the progress after row nStep (from 1) of nRows every so many
    // rows and at the last; false, and cancelled, when the writing is to end.
    bool Continue(int64_t nStep, int64_t nRows);

    const RunNotes* m_pNotes = nullptr;
    PerformanceCriteria::Criterion m_nCriterion = PerformanceCriteria::Criterion::None;
    bool m_bCancelled = false;
    Cancelled m_cancelled;

private:
    Progress m_progress;
};
