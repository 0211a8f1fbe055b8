/*
 * Turns the operator's marks and the monitors' signals into observations in the run record. The
 * record hands out an id for each observation it opens, and later calls describe, close or mark it
 * by that id. A failure the record cannot take yet, shown by a negative id, waits in
 * m_failingBefore until StepStarted replays it through OnFailed. A monitor's address is the key
 * that ties its recovery to the observation it opened.
 */
#include "run/EutWatch.h"

#include "lab/TestPlan.h"
#include "records/RunRecord.h"
#include "run/CRunSequencer.h"
#include "run/EutMonitor.h"

EutWatch::EutWatch(RunRecord& record, CRunSequencer& sequencer, QObject* pParent)
    : QObject(pParent)
    , m_record(record)
    , m_sequencer(sequencer)
{
    connect(&sequencer, &CRunSequencer::StepStarted, this, &EutWatch::OnStepStarted);
}

EutWatch::~EutWatch() = default;

// Stops at the first setup that cannot start, so later ones go unchecked; no monitor is started
// here.
QString EutWatch::Problem(const std::vector<MonitorSetup>& setups)
{
    if (setups.size() > size_t(PlanPort::kMaxMonitors))
        return QStringLiteral("At most %1 monitors may watch a run; %2 were given.")
            .arg(PlanPort::kMaxMonitors)
            .arg(setups.size());
    for (const MonitorSetup& setup : setups) {
        if (const QString strProblem = setup.Problem(); !strProblem.isEmpty())
            return QStringLiteral("The monitor %1 cannot start: %2").arg(setup.strText, strProblem);
    }
    return {};
}

void EutWatch::StartMonitors(const std::vector<MonitorSetup>& setups)
{
    if (MonitorsRunning())
        return;
    for (const MonitorSetup& setup : setups) {
        auto pMonitor = std::make_unique<EutMonitor>(setup);
        pMonitor->Start();
        Watch(std::move(pMonitor));
    }
}

void EutWatch::Watch(std::unique_ptr<EutMonitor> pMonitor)
{
    // Taken before the move below empties pMonitor. The address stays a valid key because
    // m_monitors owns the object and drops none while the watch lives.
    const EutMonitor* pKey = pMonitor.get();
    connect(pMonitor.get(), &EutMonitor::Failed, this,
            [this, pKey](const QString& strText, int nUntold) { OnFailed(pKey, strText, nUntold); });
    connect(pMonitor.get(), &EutMonitor::Recovered, this, [this, pKey] { OnRecovered(pKey); });
    m_monitors.push_back(std::move(pMonitor));
}

bool EutWatch::Observe()
{
    const int nId = m_record.OpenEutObservation(EutObservation::kByOperator, {});
    if (nId < 0)
        return false;
    // Two ids, because Recovered clears the open one while Describe and NeededReset must still
    // reach the observation after it is over.
    m_nOperatorOpen = m_nOperatorLast = nId;
    return true;
}

void EutWatch::Describe(const QString& strText)
{
    if (m_nOperatorLast >= 0)
        m_record.DescribeEutObservation(m_nOperatorLast, strText);
}

void EutWatch::Recovered()
{
    // The exchange forgets the id as it closes, so a second call does nothing.
    if (m_nOperatorOpen >= 0)
        m_record.CloseEutObservation(std::exchange(m_nOperatorOpen, -1));
}

void EutWatch::NeededReset()
{
    if (m_nOperatorLast >= 0)
        m_record.MarkEutReset(m_nOperatorLast);
}

void EutWatch::OnFailed(const EutMonitor* pMonitor, const QString& strText, int nUntold)
{
    const QString strSeen = nUntold > 0 ? QStringLiteral("%1 (and %2 more)").arg(strText).arg(nUntold) : strText;
    const bool bConsole = pMonitor->Setup().nKind == MonitorSetup::Kind::Serial;
    const int nId = m_record.OpenEutObservation(pMonitor->Setup().strText, strSeen);
    // The return also skips the pause, which waits for the replay. A console line seen this early
    // is dropped.
    if (nId < 0) {
        if (!bConsole)
            m_failingBefore.insert(pMonitor, strSeen); // the first step starts on a failing EUT
        return;
    }
    if (bConsole)
        m_record.CloseEutObservation(nId); // a console line is a moment, not a state
    else
        m_openByMonitor.insert(pMonitor, nId);
    if (pMonitor->Setup().bPauseOnFail) {
        // Told only once the instrument took it: a step that ended meanwhile is not paused.
        m_sequencer.PauseForEut([this, strWhy = QStringLiteral("The run was paused: %1 saw the EUT fail: %2")
                                                   .arg(pMonitor->Setup().strText, strSeen)] { emit PausedForEut(strWhy); });
    }
}

void EutWatch::OnStepStarted(int nIndex)
{
    // Comes before the replay, so observations opened below are not among those continued here.
    m_record.ContinueEutObservations(nIndex);
    // Emptied before the loop, since OnFailed may insert into m_failingBefore again and must not
    // change the hash being walked. The stored text already holds any "(and 3 more)", hence the 0
    // below.
    const QHash<const EutMonitor*, QString> failing = std::exchange(m_failingBefore, {});
    for (auto it = failing.cbegin(); it != failing.cend(); ++it)
        OnFailed(it.key(), it.value(), 0);
}

void EutWatch::OnRecovered(const EutMonitor* pMonitor)
{
    // An EUT that is well again before the first step leaves nothing to replay.
    m_failingBefore.remove(pMonitor);
    const auto open = m_openByMonitor.constFind(pMonitor);
    if (open == m_openByMonitor.cend())
        return;
    m_record.CloseEutObservation(*open);
    m_openByMonitor.erase(open);
}
