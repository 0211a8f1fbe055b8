#pragma once

#include "run/MonitorSetup.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class CRunSequencer;
class EutMonitor;
class RunRecord;

// Watching the EUT during a run: the operator's one-key observations and
// the automatic monitors, each observation stamped with its step and the
// time into it and kept in the run's record. A monitor may pause the run
// when it sees the EUT fail. An EUT already failing when a step starts is
// an observation of that step.
class EutWatch : public QObject
{
    Q_OBJECT

public:
    EutWatch(RunRecord& record, CRunSequencer& sequencer, QObject* pParent = nullptr);
    ~EutWatch() override;

    // Why a monitor of setups cannot start, naming it; empty when all can.
    static QString Problem(const std::vector<MonitorSetup>& setups);
    // Starts the monitors (those running go on); each runs until the watch goes.
    void StartMonitors(const std::vector<MonitorSetup>& setups);
    // Watches what pMonitor tells from now on, started or not.
    void Watch(std::unique_ptr<EutMonitor> pMonitor);
    bool MonitorsRunning() const { return !m_monitors.empty(); }

    // The operator: something is seen now (F2), what it is, it is over (F3),
    // it needed an intervention. Observe returns false when no step has run.
    bool Observe();
    void Describe(const QString& strText);
    void Recovered();
    void NeededReset();

signals:
    // A monitor paused the run, and why.
    void PausedForEut(const QString& strWhy);

private:
    void OnFailed(const EutMonitor* pMonitor, const QString& strText, int nUntold);
    void OnRecovered(const EutMonitor* pMonitor);
    void OnStepStarted(int nIndex);

    RunRecord& m_record;
    CRunSequencer& m_sequencer;
    std::vector<std::unique_ptr<EutMonitor>> m_monitors;
    QHash<const EutMonitor*, int> m_openByMonitor; // its observation still going
    QHash<const EutMonitor*, QString> m_failingBefore; // failing before any step started: what it saw
    int m_nOperatorOpen = -1;                     // the operator's, still going
    int m_nOperatorLast = -1;                     // the operator's latest
};
