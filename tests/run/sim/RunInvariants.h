#pragma once

#include "lab/PerformanceCriteria.h"
#include "run/sim/SimLinkInstrument.h"
#include "run/sim/StepTrace.h"

#include <QString>
#include <optional>
#include <vector>

class CKestrixDoc;
class KeptRun;
class RunRecord;

// The rules a run keeps whatever happens around it, checked against the
// instrument's log of commands, the run's record, its journal read back and
// the trace of its steps. Each check returns what broke, empty when nothing.
class RunInvariants
{
public:
    RunInvariants(const CKestrixDoc& doc, PerformanceCriteria::Criterion nCriterion);

    // A request to stop was made when the log held nCommands commands; a
    // run's START clears it.
    void StopRequested(std::size_t nCommands);
    void StartPressed() { m_stopAt.reset(); }

    // After every event, on the commands sent since the last call.
    QString CheckCommands(const std::vector<SimLinkInstrument::Sent>& log);
    // Once the run and its program have ended; journalStarts: the steps its
    // journal says started, in order, numbered from 1.
    QString CheckEnd(const std::vector<SimLinkInstrument::Sent>& log, bool bInstrumentRunning, const RunRecord& record,
                     const KeptRun& kept, const QList<int>& journalStarts, const StepTrace& trace) const;

private:
    QString CheckCa(const std::vector<SimLinkInstrument::Sent>& log, std::size_t i) const;
    QString CheckPoll(const std::vector<SimLinkInstrument::Sent>& log, std::size_t i);
    QString CheckStarts(const std::vector<SimLinkInstrument::Sent>& log, const QList<int>& journalStarts) const;
    QString CheckEut(const RunRecord& record, const StepTrace& trace) const;
    QString CheckRecordAgainstJournal(const RunRecord& record, const KeptRun& kept) const;
    // The step whose parameters the commands before log[i] loaded; -1 for none.
    int LoadedBefore(const std::vector<SimLinkInstrument::Sent>& log, std::size_t i) const;

    const CKestrixDoc& m_doc;
    const PerformanceCriteria::Criterion m_nCriterion;
    std::optional<std::size_t> m_stopAt; // the log's size at the first request to stop
    std::size_t m_nChecked = 0;
    qint64 m_nEarliestPollMs = -1; // the next run poll may not come before; -1: none due
};
