#include "run/sim/RunInvariants.h"

#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "link/CDiduzovIntl.h"
#include "records/KeptRun.h"
#include "records/RunRecord.h"

namespace {

using Log = std::vector<SimLinkInstrument::Sent>;

constexpr qint64 kPollMs = 200;

bool IsParameter(const QString& strCommand)
{
    return strCommand.startsWith(u'P') && strCommand != "PN";
}

bool ShowsRunning(const SimLinkInstrument::Sent& sent)
{
    return sent.strCommand == "QB" && sent.bAnswered
        && (CDiduzovIntl::StatusFromReply(sent.strReply) & Instrument::STATUS_RUNNING) != 0;
}

// A "CA" that starts a step: the status before it showed none running, after a load.
bool IsStart(const Log& log, std::size_t i)
{
    return i >= 2 && log[i].strCommand == "CA" && log[i - 1].strCommand == "QB" && !ShowsRunning(log[i - 1])
        && IsParameter(log[i - 2].strCommand);
}

// A run poll reads the status and then, while a step runs or has just ended, its timer.
bool IsRunPoll(const Log& log, std::size_t i)
{
    return log[i].strCommand == "QB" && i + 1 < log.size() && log[i + 1].strCommand == "QF";
}

QString Numbers(const QList<int>& numbers)
{
    QStringList texts;
    for (int n : numbers)
        texts << QString::number(n);
    return QStringLiteral("(%1)").arg(texts.join(','));
}

QString At(const SimLinkInstrument::Sent& sent)
{
    return QStringLiteral("%1 at %2 ms").arg(sent.strCommand).arg(sent.nAtMs);
}

} // namespace

RunInvariants::RunInvariants(const CKestrixDoc& doc, PerformanceCriteria::Criterion nCriterion)
    : m_doc(doc)
    , m_nCriterion(nCriterion)
{
}

void RunInvariants::StopRequested(std::size_t nCommands)
{
    if (!m_stopAt)
        m_stopAt = nCommands;
}

QString RunInvariants::CheckCommands(const Log& log)
{
    for (; m_nChecked < log.size(); ++m_nChecked) {
        QString strBroken = log[m_nChecked].strCommand == "CA" ? CheckCa(log, m_nChecked) : QString();
        if (strBroken.isEmpty())
            strBroken = CheckPoll(log, m_nChecked);
        if (!strBroken.isEmpty())
            return strBroken;
    }
    return {};
}

// A "CA" follows a status read just before it: one that shows the step
// running, which it pauses or resumes, or one that shows none running after
// a step was just loaded, which it starts. None follows a request to stop.
// (A step that ends in the few milliseconds between the two is the line's
// own limit: the decision is checked, made on the freshest status there is.)
QString RunInvariants::CheckCa(const Log& log, std::size_t i) const
{
    if (m_stopAt && i >= *m_stopAt)
        return QStringLiteral("%1 follows a request to stop").arg(At(log[i]));
    if (i == 0 || log[i - 1].strCommand != "QB" || !log[i - 1].bAnswered)
        return QStringLiteral("%1 follows no fresh status").arg(At(log[i]));
    if (!ShowsRunning(log[i - 1]) && !IsStart(log, i))
        return QStringLiteral("%1 starts the instrument without a step just loaded").arg(At(log[i]));
    return {};
}

// The first poll of a step comes a poll's time after its "CA" was answered,
// each later one a poll's time after the one before had ended.
QString RunInvariants::CheckPoll(const Log& log, std::size_t i)
{
    const SimLinkInstrument::Sent& sent = log[i];
    if (IsStart(log, i) && sent.bAnswered) {
        m_nEarliestPollMs = sent.nDoneMs + kPollMs;
        return {};
    }
    if (!IsRunPoll(log, i))
        return {};
    if (m_nEarliestPollMs >= 0 && sent.nAtMs < m_nEarliestPollMs)
        return QStringLiteral("the run poll %1 comes %2 ms early").arg(At(sent)).arg(m_nEarliestPollMs - sent.nAtMs);
    m_nEarliestPollMs = log[i + 1].nDoneMs + kPollMs;
    return {};
}

QString RunInvariants::CheckEnd(const Log& log, bool bInstrumentRunning, const RunRecord& record, const KeptRun& kept,
                                const QList<int>& journalStarts, const StepTrace& trace) const
{
    qsizetype nLastCa = -1, nLastCb = -1;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].strCommand == "CA")
            nLastCa = qsizetype(i);
        else if (log[i].strCommand == "CB")
            nLastCb = qsizetype(i);
    }
    if (nLastCa >= 0 && nLastCb < nLastCa)
        return QStringLiteral("no CB followed the last %1").arg(At(log[size_t(nLastCa)]));
    if (bInstrumentRunning)
        return QStringLiteral("the instrument, answering, still runs a step after the program ended");
    for (const QString& strBroken :
         {CheckStarts(log, journalStarts), CheckEut(record, trace), CheckRecordAgainstJournal(record, kept)}) {
        if (!strBroken.isEmpty())
            return strBroken;
    }
    return {};
}

int RunInvariants::LoadedBefore(const Log& log, std::size_t i) const
{
    QStringList loaded;
    for (std::size_t j = i; j > 0 && IsParameter(log[j - 1].strCommand); --j)
        loaded.prepend(log[j - 1].strCommand);
    for (std::size_t nStep = 0; nStep < m_doc.m_listExecData.size(); ++nStep) {
        if (CDiduzovIntl::StepCommands(m_doc.m_listExecData[nStep]) == loaded)
            return int(nStep);
    }
    return -1;
}

// The journal says a step started exactly when the instrument took a "CA"
// that started it, and it names the step whose parameters were loaded.
QString RunInvariants::CheckStarts(const Log& log, const QList<int>& journalStarts) const
{
    QList<int> started;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (IsStart(log, i) && log[i].bAnswered)
            started << LoadedBefore(log, i - 1) + 1;
    }
    if (started != journalStarts)
        return QStringLiteral("the instrument started steps %1, the journal says %2").arg(Numbers(started), Numbers(journalStarts));
    return {};
}

// A step during which the EUT failed holds an observation; a step that ended
// normally is judged by the rule from what was seen of it.
QString RunInvariants::CheckEut(const RunRecord& record, const StepTrace& trace) const
{
    using PerformanceCriteria::Observed;
    for (const auto& [nIndex, step] : trace.Steps()) {
        const StepNotes notes = record.Notes().value(nIndex);
        if (step.bEutFailed && notes.eut.empty())
            return QStringLiteral("the EUT failed during step %1, which records no observation").arg(nIndex + 1);
        if (step.nStarts != 1 || step.end != CRunSequencer::RunEnd::Completed)
            continue;
        const Observed nClass = step.bEutFailingAtEnd ? Observed::c : step.bEutFailed ? Observed::b : Observed::a;
        if ((step.bEutFailed || m_nCriterion != PerformanceCriteria::Criterion::None) && notes.nObserved != nClass)
            return QStringLiteral("step %1 is class %2 where the EUT's failures make it %3")
                .arg(nIndex + 1)
                .arg(PerformanceCriteria::Text(notes.nObserved), PerformanceCriteria::Text(nClass));
        const int nResult = m_nCriterion == PerformanceCriteria::Criterion::None
            ? int(RESULT_PASS)
            : PerformanceCriteria::Decide(m_nCriterion, nClass);
        if (m_doc.m_listExecData[size_t(nIndex)].m_nResult != nResult)
            return QStringLiteral("step %1 is judged %2 against the rule").arg(nIndex + 1).arg(
                m_doc.m_listExecData[size_t(nIndex)].GetItemText(ITEM_RESULT));
    }
    return {};
}

// The journal read back tells what the program shows.
QString RunInvariants::CheckRecordAgainstJournal(const RunRecord& record, const KeptRun& kept) const
{
    for (int i = 0; i < int(m_doc.m_listExecData.size()); ++i) {
        if (kept.m_steps.At(i).nResult != m_doc.m_listExecData[size_t(i)].m_nResult)
            return QStringLiteral("step %1's result differs between the program and its journal").arg(i + 1);
        const qint64 nLive = record.Notes().value(i).nExposureMs;
        const qint64 nKept = kept.m_notes.value(i).nExposureMs;
        if (nLive != nKept || nLive < 0)
            return QStringLiteral("step %1's exposure is %2 ms in the program, %3 ms in its journal")
                .arg(i + 1)
                .arg(nLive)
                .arg(nKept);
    }
    return {};
}
