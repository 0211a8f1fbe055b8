#pragma once

#include "data/CKestrixDoc.h"
#include "link/LinkThread.h"
#include "records/CTestProperty.h"
#include "records/RunRecord.h"
#include "run/RunOperator.h"
#include "run/sim/RunInvariants.h"
#include "run/sim/RunScript.h"
#include "run/sim/SimLinkInstrument.h"
#include "run/sim/StepTrace.h"
#include "run/sim/VirtualClock.h"

#include <QObject>
#include <QTemporaryDir>
#include <memory>
#include <random>
#include <vector>

class CRunSequencer;
class EutMonitor;
class EutWatch;

// One run of kestrix-cli run played on one thread and a virtual clock: the
// real sequencer, run record (with its journal) and EUT watch, the
// simulator's protocol engine behind a stepped link, and the script's
// operator, EUT and signals. Whenever the link and the program both have
// something to do, the script's seed says which goes first. The run's
// rules are checked after every event and at the end.
class RunWorld : public QObject
{
public:
    explicit RunWorld(const RunScript& script);
    ~RunWorld() override;

    // Plays the script to the program's end: the first rule broken, with
    // the time, or empty when none was.
    QString Play();
    // The commands the instrument got, one a line with their times.
    QString Transcript() const;
    const SimLinkInstrument& Instrument() const { return m_instrument; }
    const RunRecord& Record() const { return m_record; }

private:
    class Operator : public RunOperator
    {
    public:
        bool Confirm(const QString& strText) override;
        void Tell(const QString&) override {}
        bool bDeclineNext = false;
        bool bDeclined = false; // a question was answered Cancel
    };

    void Build();
    void Connect();
    bool Turn(); // one event; false once there is nothing more to do
    bool FireMainThread();
    void Act(const RunScript::Action& action);
    void Signal();
    void StartRun();
    void NoteStop();
    void EndSession();
    bool EutFailing() const;
    QList<int> JournalStarts() const;
    QString CheckEnd();

    const RunScript m_script;
    VirtualClock m_clock;
    SimLinkInstrument m_instrument;
    LinkThread m_link{LinkThread::Mode::Stepped};
    Operator m_operator;
    QTemporaryDir m_dir;
    CKestrixDoc m_doc;
    CTestProperty m_header;
    RunRecord m_record;
    std::unique_ptr<CRunSequencer> m_pSequencer;
    std::unique_ptr<EutWatch> m_pWatch;
    std::vector<EutMonitor*> m_monitors; // owned by the watch
    std::vector<bool> m_monitorFailing;
    bool m_bOperatorSeesFailure = false;
    RunInvariants m_invariants;
    StepTrace m_trace;
    std::mt19937 m_choices;
    std::size_t m_nNextAction = 0;
    qint64 m_nStopWaitUntilMs = -1; // a stop that has not ended by then sends "CB" itself
    qint64 m_nLostAtMs = -1;        // the link was lost; the sequencer is trying "CB"
    int m_nSignals = 0;
    bool m_bEndSoon = false;
    bool m_bOver = false;
};
