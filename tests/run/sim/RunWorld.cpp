/*
 * Plays one script against the sequencer, the run record and the EUT watch on a single thread, and
 * gives back the first broken rule as text. Play() repeats Turn() until nothing is left; a turn
 * delivers posted results, then runs one link job, does one thing due on the program's side, or
 * moves the clock to the next due time. Signal handlers don't tear the sequencer down themselves:
 * they set m_bEndSoon, and the next turn calls EndSession(), after which only the link's remaining
 * jobs run. NoteStop() marks in the command log where a stop was asked for, for the invariants to
 * judge by.
 */
#include "run/sim/RunWorld.h"

#include "data/ItemText.h"
#include "records/JournalFolder.h"
#include "run/CRunSequencer.h"
#include "run/EutMonitor.h"
#include "run/EutWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Past this the program is ended, as an operator would end a run left paused.
constexpr qint64 kGiveUpMs = 10 * 60 * 1000;
constexpr int kStopWaitMs = 5000; // as kestrix-cli waits for a stop

PerformanceCriteria::Criterion CriterionOf(const QString& strText)
{
    // Text that CriterionFromText() does not know gives None rather than an error.
    return PerformanceCriteria::CriterionFromText(strText).value_or(PerformanceCriteria::Criterion::None);
}

} // namespace

bool RunWorld::Operator::Confirm(const QString&)
{
    // A "decline" action is spent on one question: the first Confirm() after it returns false, the
    // next one true. bDeclined keeps the last answer, which is how StartRun() and Act() learn of
    // it.
    bDeclined = std::exchange(bDeclineNext, false);
    return !bDeclined;
}

// The instrument holds a reference to m_clock, so the clock has to stay declared before it in the
// header.
RunWorld::RunWorld(const RunScript& script)
    : m_script(script)
    , m_instrument(m_clock, 1)
    , m_record(m_doc, m_header)
    , m_invariants(m_doc, CriterionOf(script.strCriterion))
    , m_choices(script.nChoices)
{
    Build();
    Connect();
}

RunWorld::~RunWorld()
{
    // The watch was given a reference to the sequencer, so it goes first. After EndSession() both
    // are null already.
    m_pWatch.reset();
    m_pSequencer.reset();
}

void RunWorld::Build()
{
    m_doc.OnNewDocument(1, 0);
    m_doc.m_Setting.m_lTestTime = m_script.nStepSeconds;
    // With steps=3 the sweep ends at 500 + 10 * 2 = 520, and 500, 510, 520 make three steps.
    m_doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 500 + 10 * (m_script.nSteps - 1), 10, {}, {}};
    m_doc.SaveFile(m_dir.filePath("setting.ksx"));
    m_doc.MakeExecList();
    m_record.UseClock(m_clock);
    m_record.SetCriterion(CriterionOf(m_script.strCriterion));
    m_record.StartJournal(m_dir.filePath("journal"));
    m_pSequencer = std::make_unique<CRunSequencer>(m_doc, m_record, m_instrument, m_link, m_operator,
                                                   CRunSequencer::Timing{200, 200, 500, &m_clock});
    m_pWatch = std::make_unique<EutWatch>(m_record, *m_pSequencer);
    for (size_t i = 0; i < m_script.monitors.size(); ++i) {
        MonitorSetup setup;
        // Monitor names count from 1 but the script's arguments from 0: "eut-fail 0" means
        // tcp:eut:1.
        setup.strText = QStringLiteral("tcp:eut:%1").arg(i + 1);
        setup.bPauseOnFail = m_script.monitors[i];
        auto pMonitor = std::make_unique<EutMonitor>(setup);
        // The pointer is taken before ownership moves to the watch, and is dead once EndSession()
        // has dropped the watch.
        m_monitors.push_back(pMonitor.get());
        m_pWatch->Watch(std::move(pMonitor));
    }
    m_monitorFailing.assign(m_monitors.size(), false);
}

// As kestrix-cli drives the sequencer: LINE ON when asked for, START once the
// instrument answered, the end of the session at the run's end.
void RunWorld::Connect()
{
    CRunSequencer* pSequencer = m_pSequencer.get();
    // Single shot, because a later idle poll would otherwise press LINE ON or START again.
    connect(pSequencer, &CRunSequencer::IdlePolled, this, [this](bool bAnswered) {
        if (!bAnswered)
            m_bEndSoon = true;
        else if (m_script.bLineOn)
            m_pSequencer->OnLineOn();
        else
            StartRun();
    }, Qt::SingleShotConnection);
    connect(pSequencer, &CRunSequencer::LineOnEnded, this, [this](bool bLineOn) {
        if (bLineOn)
            StartRun();
        else
            m_bEndSoon = true;
    });
    connect(pSequencer, &CRunSequencer::StepStarted, this, [this](int nIndex) { m_trace.Started(nIndex, EutFailing()); });
    connect(pSequencer, &CRunSequencer::StepEnded, this, [this](int nIndex, CRunSequencer::RunEnd nHow, const QString&) {
        m_trace.Ended(nIndex, nHow, EutFailing());
    });
    connect(pSequencer, &CRunSequencer::RunEnded, this, [this](CRunSequencer::RunEnd nHow) {
        if (nHow == CRunSequencer::RunEnd::CommunicationLost) {
            // A lost link does not end the session yet: the sequencer still tries "CB" until
            // LostLinkSettled, and CheckEnd() measures that time from m_nLostAtMs.
            NoteStop();
            m_nLostAtMs = m_clock.SteadyMs();
        } else {
            m_bEndSoon = true;
        }
    });
    connect(pSequencer, &CRunSequencer::LostLinkSettled, this, [this] { m_bEndSoon = true; });
    // Opened last, so that the handlers are in place before the first poll is answered.
    pSequencer->Open();
}

void RunWorld::StartRun()
{
    // A signal may have ended the session while the first poll or LINE ON was still being
    // answered; no run may start then.
    if (m_bEndSoon)
        return;
    m_invariants.StartPressed();
    m_pSequencer->OnStart();
    if (m_operator.bDeclined)
        NoteStop();
}

bool RunWorld::EutFailing() const
{
    return m_bOperatorSeesFailure || std::find(m_monitorFailing.begin(), m_monitorFailing.end(), true) != m_monitorFailing.end();
}

QString RunWorld::Play()
{
    while (Turn()) {
        // Checked after each turn, so that the transcript ends close to the command that broke a
        // rule.
        if (const QString strBroken = m_invariants.CheckCommands(m_instrument.Log()); !strBroken.isEmpty())
            return strBroken;
    }
    return CheckEnd();
}

// Results of the link's jobs come back at once; then either the link runs its
// next job or the program its next timer or action, the seed choosing when
// both are due.
bool RunWorld::Turn()
{
    // Delivered first, since a result may set m_bEndSoon, which is tested next.
    QCoreApplication::sendPostedEvents();
    if (m_bEndSoon && !m_bOver)
        EndSession();
    // Two signals take m_nSignals past 1 whatever it was, so m_bEndSoon is sure to be set and the
    // next turn ends the session.
    if (!m_bOver && m_clock.SteadyMs() > kGiveUpMs) {
        Signal();
        Signal();
    }
    const bool bLink = m_link.JobsWaiting() > 0;
    std::optional<qint64> nextMs = m_clock.NextDueMs();
    if (m_nNextAction < m_script.actions.size())
        nextMs = std::min(nextMs.value_or(LLONG_MAX), m_script.actions[m_nNextAction].nAtMs);
    if (m_nStopWaitUntilMs >= 0)
        nextMs = std::min(nextMs.value_or(LLONG_MAX), m_nStopWaitUntilMs);
    if (m_bOver)
        nextMs.reset(); // the program has ended: only the link's last jobs run
    // Link jobs move the clock as well, so something can be overdue here and not just due.
    const bool bMain = nextMs && *nextMs <= m_clock.SteadyMs();
    // A number is drawn only when both sides are ready, and an even one lets the link go first. A
    // draw at other times would shift the later choices and change what a seed replays.
    if (bLink && (!bMain || m_choices() % 2 == 0))
        return m_link.RunNextJob();
    if (bMain)
        return FireMainThread();
    // This only moves the time; what is due then is done on the next turn, where it may compete
    // with a link job.
    if (nextMs) {
        m_clock.AdvanceTo(*nextMs);
        return true;
    }
    return false;
}

// The earliest of the program's timers, the script's actions and the session's stop wait.
bool RunWorld::FireMainThread()
{
    const qint64 nNow = m_clock.SteadyMs();
    // The order is fixed: the stop wait, then the script, then the clock's timers, even if a timer
    // fell due earlier.
    if (m_nStopWaitUntilMs >= 0 && m_nStopWaitUntilMs <= nNow) {
        m_nStopWaitUntilMs = -1;
        m_link.Post([this] { m_instrument.StopTest(); });
        m_bEndSoon = true;
        return true;
    }
    // Only the next action is looked at, so actions are played in the script's order, and one with
    // an earlier time waits for those before it.
    if (m_nNextAction < m_script.actions.size() && m_script.actions[m_nNextAction].nAtMs <= nNow) {
        Act(m_script.actions[m_nNextAction++]);
        return true;
    }
    return m_clock.FireNext();
}

void RunWorld::Act(const RunScript::Action& action)
{
    const QString& strWhat = action.strWhat;
    CRunSequencer* pSequencer = m_bOver ? nullptr : m_pSequencer.get();
    // Brings the engine up to now, so that a step whose time is up has ended before the action
    // touches it.
    SimInstrument& engine = m_instrument.EngineNow();
    const auto now = SimInstrument::Clock::time_point(std::chrono::milliseconds(m_clock.SteadyMs()));
    // START from Idle is left to StartRun(), which tells the invariants first.
    if (strWhat == "start" && pSequencer && pSequencer->GetState() != RunState::Idle) {
        pSequencer->OnStart();
    } else if (strWhat == "stop" && pSequencer) {
        // Asked before OnStop(), which may change the state; a press that is not accepted must not
        // count as a stop.
        if (pSequencer->Accepts(RunInput::Stop))
            NoteStop();
        pSequencer->OnStop();
    } else if (strWhat == "esc" && pSequencer) {
        if (pSequencer->Accepts(RunInput::Escape) && pSequencer->GetView().bStopEnabled)
            NoteStop();
        pSequencer->OnEscape();
    } else if (strWhat == "signal") {
        Signal();
    } else if (strWhat == "line-off" && pSequencer) {
        NoteStop();
        pSequencer->OnLineOff();
    } else if (strWhat == "decline") {
        m_operator.bDeclineNext = true;
    } else if (strWhat == "eut-fail" && size_t(action.nArg) < m_monitors.size() && !m_monitorFailing[size_t(action.nArg)]) {
        // A negative nArg becomes huge as size_t and fails the bound, and a monitor already down
        // is not failed twice. The flag and the trace are set before the signal, because its
        // handlers may end the step and EutFailing() is read then.
        m_monitorFailing[size_t(action.nArg)] = true;
        m_trace.EutFailed();
        emit m_monitors[size_t(action.nArg)]->Failed(QStringLiteral("EUT down"), 0);
    } else if (strWhat == "eut-recover" && size_t(action.nArg) < m_monitors.size() && m_monitorFailing[size_t(action.nArg)]) {
        m_monitorFailing[size_t(action.nArg)] = false;
        emit m_monitors[size_t(action.nArg)]->Recovered();
    } else if (strWhat == "observe" && pSequencer && !m_bOperatorSeesFailure && m_pWatch->Observe()) {
        m_bOperatorSeesFailure = true;
        m_trace.EutFailed();
    } else if (strWhat == "recovered" && pSequencer) {
        m_pWatch->Recovered();
        m_bOperatorSeesFailure = false;
    } else if (strWhat == "silent") {
        engine.setFault(SimInstrument::Fault::Silence);
    } else if (strWhat == "answer") {
        engine.setFault(SimInstrument::Fault::None);
    } else if (strWhat == "error") {
        engine.raiseError(action.nArg, now);
    } else if (strWhat == "refuse-load") {
        engine.refuse(CDiduzovIntl::StepCommands(m_doc.m_listExecData.front()).first().left(2).toLatin1());
    } else if (strWhat == "wall-step") {
        m_clock.StepWallClock(action.nArg);
    } else if (strWhat == "local-start") {
        engine.startLocally(now);
    }
    if (m_operator.bDeclined)
        NoteStop();
}

// As kestrix-cli takes SIGTERM: the first stops the test, or ends the session
// where none runs; a second sends "CB" itself and leaves.
void RunWorld::Signal()
{
    NoteStop();
    if (m_bOver)
        return;
    if (++m_nSignals > 1) {
        m_link.Post([this] { m_instrument.StopTest(); });
        m_bEndSoon = true;
        return;
    }
    if (m_nLostAtMs >= 0)
        return; // "CB" is being tried; the sequencer ends it
    // A signal handled at 1554 ms with a test running gives it until 6554 ms; after that
    // FireMainThread() sends "CB" itself.
    if (m_pSequencer->RequestStop() == CRunSequencer::StopRequest::NothingRuns)
        m_bEndSoon = true;
    else
        m_nStopWaitUntilMs = m_clock.SteadyMs() + kStopWaitMs;
}

void RunWorld::NoteStop()
{
    // Commands from this index of the log onward went out after the request.
    m_invariants.StopRequested(m_instrument.Log().size());
}

// The program leaves: the sequencer's last word is "CB"; a step still under
// way ends as stopped.
void RunWorld::EndSession()
{
    NoteStop();
    // StepUnderWay() is read before m_record.End() below closes the run.
    if (m_record.TestUnderWay())
        m_trace.Ended(m_record.StepUnderWay(), CRunSequencer::RunEnd::Stopped, EutFailing());
    // Both write through references to m_record, so they are gone before the record is ended.
    m_pWatch.reset();
    m_pSequencer.reset();
    m_record.End(m_nSignals > 0 ? QStringLiteral("SIGTERM") : QStringLiteral("closed"));
    m_nStopWaitUntilMs = -1;
    m_bOver = true;
}

QList<int> RunWorld::JournalStarts() const
{
    QList<int> steps;
    const QDir folder(m_dir.filePath("journal"));
    QFile file(folder.filePath(folder.entryList({QStringLiteral("*.journal")}, QDir::Files).value(0)));
    if (!file.open(QIODevice::ReadOnly))
        return steps;
    // The JSON stands before the tab. The empty piece after the last line break gives an empty
    // object and is passed over. A step started twice is listed twice.
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line.left(line.indexOf('\t'))).object();
        if (record.value("event").toString() == "step-started")
            steps << record.value("step").toInt();
    }
    return steps;
}

QString RunWorld::CheckEnd()
{
    // The link's last jobs may have posted results after the final turn delivered its own.
    QCoreApplication::sendPostedEvents();
    // The limit is not applied once a signal came, since that changes how the session ends.
    if (m_nLostAtMs >= 0 && m_clock.SteadyMs() - m_nLostAtMs > CRunSequencer::kLostStopMs + 5000 && m_nSignals == 0)
        return QStringLiteral("a lost instrument was tried for %1 ms").arg(m_clock.SteadyMs() - m_nLostAtMs);
    const std::vector<KeptRun> runs = JournalFolder(m_dir.filePath("journal")).Runs();
    if (runs.size() != 1)
        return QStringLiteral("%1 runs kept, where one ran").arg(runs.size());
    // A silent instrument is reported as not running, whatever its status bit says.
    const bool bAnswering = m_instrument.Engine().fault() == SimInstrument::Fault::None;
    const bool bRunning = bAnswering && (m_instrument.EngineNow().status() & ::Instrument::STATUS_RUNNING) != 0;
    return m_invariants.CheckEnd(m_instrument.Log(), bRunning, m_record, runs.front(), JournalStarts(), m_trace);
}

QString RunWorld::Transcript() const
{
    QStringList lines;
    for (const SimLinkInstrument::Sent& sent : m_instrument.Log())
        lines << QStringLiteral("%1 %2%3%4")
                     .arg(sent.nAtMs, 7)
                     .arg(sent.strCommand, sent.bAnswered ? QString() : QStringLiteral(" (no answer)"),
                          sent.strReply.isEmpty() ? QString() : QStringLiteral(" -> ") + sent.strReply);
    return lines.join(u'\n');
}
