#include "report/RunReportInput.h"

#include "records/JournalRecords.h"
#include "records/KeptRun.h"

#include <QList>
#include <algorithm>

void AddRunToReportInput(const KeptRun& run, PdfReportInput& input)
{
    input.strRunName = run.Name();
    if (run.m_header.m_timeTest != 0)
        input.testStarted = QDateTime::fromSecsSinceEpoch(run.m_header.m_timeTest);
    QList<int> steps = run.m_notes.keys();
    std::sort(steps.begin(), steps.end());
    for (const int nStep : steps) {
        if (!run.m_steps.At(nStep).bDone)
            input.runDeviations << QString("Step %1 was stopped before its end.").arg(nStep + 1);
    }
    if (const QString strOutcome = run.Outcome(); strOutcome != JournalRecords::kHowCompleted)
        input.runDeviations << "The run ended: " + strOutcome + ".";
}
