#pragma once

#include "lab/PerformanceCriteria.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class CExecData;
struct CReportResult;

// One thing that happened during kestrix-cli run: a line for people and
// named fields for programs. Whatever records a run (the terminal, a JSON
// reader, a journal) takes the same events.
struct EutObservation;

struct RunEvent {
    // The version of the events' names and fields, given by the first event;
    // it goes up when a reader of the older ones would misread them.
    static constexpr int kFormat = 1;

    QString strName;    // "step-started", "step-ended", ...
    QString strText;    // one line
    QJsonObject fields; // the event's data, without its name and time
    QDateTime time = QDateTime::currentDateTime();

    static RunEvent Setting(const QString& strPath, int nSteps, int nFrom);
    static RunEvent InstrumentFound(int nPort, const QString& strDevice, int nMachineType);
    // A message of the run, as the execution dialog would show it.
    static RunEvent Message(const QString& strText);
    // A question as it is asked, and its answer.
    static RunEvent Question(const QString& strText);
    static RunEvent Answer(const QString& strText, bool bConfirmed);
    // The run's journal: started (bKept, strRun its name), not kept (no
    // strRun), or a record of it lost (bKept false with strRun).
    static RunEvent Journal(const QString& strRun, bool bKept, const QString& strMessage);
    // The run goes on from the unfinished run strRun.
    static RunEvent Restored(const QString& strRun, int nDone, int nCount, int nResume);
    // What was seen on the EUT: strEvent is the journal's name of what
    // happened to the observation ("eut-opened", "eut-closed", ...).
    static RunEvent Eut(const EutObservation& observation, const QString& strEvent);
    static RunEvent Line(bool bOn);
    static RunEvent StepStarted(const CExecData& step, int nIndex, int nCount);
    // The instrument's timer of the step and the seconds left of the whole run.
    static RunEvent Timer(int nIndex, int nCount, int nSeconds, qint64 nRemaining);
    static RunEvent Paused(int nIndex, int nCount, bool bPaused);
    // The step's result and, when something was observed of it, its class;
    // strReason is empty for a step that ended normally, else how its test
    // ended ("stopped", "instrument-error", ...); strError is the
    // instrument's text of an instrument error.
    static RunEvent StepEnded(const CExecData& step, int nIndex, int nCount, PerformanceCriteria::Observed nObserved,
                              const QString& strReason, const QString& strError);
    static RunEvent Signal(int nSignal);
    // How the run ended: "completed", "stopped", "declined", "instrument-error", ...
    static RunEvent RunEnded(const QString& strHow);
    static RunEvent Report(const CReportResult& result);
    static RunEvent ReportNotWritten(const QString& strMessage);
    // A port of a test plan begins, is skipped or ended, and the plan run ends.
    static RunEvent Port(int nIndex, int nCount, const QString& strName, const QString& strCoupling);
    static RunEvent PortSkipped(int nIndex, int nCount, const QString& strName, const QString& strReason);
    static RunEvent PortEnded(int nIndex, int nCount, const QString& strName, const QString& strHow);
    static RunEvent PlanEnded(const QString& strHow, const QString& strJournal);

    // The events and their fields, as run --help tells them.
    static QString Help();
};
