#pragma once

#include "app/TerminationSignals.h"
#include "app/cli/TerminalOperator.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"
#include "records/RunRecord.h"
#include "run/CRunSequencer.h"
#include "run/EutWatch.h"

#include "records/KeptRun.h"

#include <QEventLoop>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <memory>
#include <optional>

class CKestrixDoc;
class CTestProperty;
class QThread;
struct RunEvent;

// One test run of kestrix-cli run: offers an unfinished run of the same
// bytes for restoring, finds the instrument, then drives the run sequencer
// as the execution dialog would, with the terminal in place of the window:
// LINE ON first when asked for, START from the current step, and STOP on
// SIGINT, SIGTERM or SIGHUP. Tells what happens as events, and keeps the
// run's journal in the program's data folder: a run whose journal cannot be
// started is refused unless it was asked to keep none. The run's state is
// the sequencer's and its judgements the run record's; the session only
// asks and tells.
class RunSession : public QObject
{
    Q_OBJECT

public:
    struct Options {
        bool bAssumeYes = false;   // answers the questions before the high voltage OK
        bool bLineOn = false;      // switches the EUT line on before starting
        bool bJournal = true;      // keeps the run's journal
        std::optional<bool> resume; // the answer to the restore question, asked when none
        std::optional<int> from;    // the step to start at (an index), when given
        PerformanceCriteria::Criterion nCriterion = PerformanceCriteria::Criterion::None;
        std::vector<MonitorSetup> monitors; // of the EUT, started with the run
        QString strPort; // the port of a test plan that the run tests
        QString strOperator; // who performs the run
        QList<EquipmentRegister::Item> equipment; // beside the generator
        QStringList photos; // of the test set-up, kept with the run
    };

    // How long a stop may take before "CB" is sent past the sequencer.
    static constexpr int kStopWaitMs = 5000;

    // doc holds the steps; header is the report's, stamped with the run's
    // first confirmed start.
    RunSession(CKestrixDoc& doc, CTestProperty& header, const QString& strPath, Options options, QTextStream& err);
    ~RunSession() override;

    // The run goes on from this unfinished one, which is offered no more.
    void GoOnFrom(KeptRun run) { m_restored = std::move(run); }
    // The whole run; returns the exit status. Refusals go to err.
    int Exec();
    // The events can no longer reach the output (its reader went away, a
    // full disk): the test is stopped as for a signal, and the run ends
    // with strReason in its journal.
    void StopForLostOutput(const QString& strReason);
    // Stops the test as STOP does, or ends the session before it starts one.
    void Stop();
    // A run was started, and its judgements are worth a report.
    bool HasResults() const { return m_record.AnyStarted() && !m_bAbandoned; }
    const RunRecord& Record() const { return m_record; }

signals:
    void Event(const RunEvent& event);

private:
    enum class End { Completed, Stopped, Declined, InstrumentError, CommunicationLost, NotLoaded, NoInstrument, Refused };

    // The file's hash is read on a thread of its own, so signals are heard meanwhile.
    void StartHashing();
    void OnHashed();
    void OfferRestore();
    void NoteUnjudgedSteps() const;
    void OnFound(const CDiduzovIntl::Found& found);
    void StartSequencer();
    bool StartJournal();
    void GoOnFromRestored();
    void OnReady(bool bAnswered);
    void OnLineOnEnded(bool bLineOn);
    void Start();
    void OnAnswered(const QString& strText, bool bConfirmed);
    void OnStateChanged(RunState nFrom, RunState nTo);
    void OnTimesRead(int nIndex, int nSeconds, qint64 nRemaining);
    void OnStepEnded(int nIndex, CRunSequencer::RunEnd nHow, const QString& strText);
    void TellStepEnded(int nIndex, End nHow, const QString& strError);
    void OnRunEnded(CRunSequencer::RunEnd nHow);
    void OnLostLinkSettled(bool bAnswered);
    void OnSignal(int nSignal);
    void StopPastTheSequencer();
    void Refuse(End nHow, int nExit);
    void Finish(End nHow);
    static End EndOf(CRunSequencer::RunEnd nHow);
    static QString EndName(End nHow);
    int ExitStatus() const;
    // What the journal's end gives as its cause: a signal, the output lost, or closed.
    QString EndCause() const;

    int StepCount() const;

    CKestrixDoc& m_doc;
    const QString m_strPath;
    const Options m_options;
    QTextStream& m_err;

    // Declared in this order so the instrument outlives the jobs of the link
    // thread, and the sequencer's last stop is queued before the thread ends.
    CDiduzovIntl m_cntl;
    LinkThread m_link;
    TerminalOperator m_operator;
    RunRecord m_record;
    std::unique_ptr<CRunSequencer> m_pSequencer;
    std::unique_ptr<EutWatch> m_pWatch;
    TerminationSignals m_signals;
    QEventLoop m_loop;
    QTimer m_stopWait;
    std::unique_ptr<QThread> m_pHashing;
    std::optional<KeptRun> m_restored; // the unfinished run this one goes on from
    CDiduzovIntl::Found m_found;       // the instrument the run uses

    std::optional<End> m_end;     // how the session ended, once it has
    std::optional<int> m_nRefused; // the exit status of a run refused before it started
    int m_nShownSeconds = -1;      // the timer last told of the step under way
    int m_nSignals = 0;
    int m_nFirstSignal = 0;
    QString m_strOutputLost; // why the output was lost; empty while it is not
    bool m_bAbandoned = false; // left without waiting for the sequencer
    bool m_bLostWait = false;  // the link was lost: waiting while "CB" is tried
};
