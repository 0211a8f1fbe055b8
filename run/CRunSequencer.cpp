#include "run/CRunSequencer.h"

#include "data/CDocFileResult.h"
#include "data/CKestrixDoc.h"
#include "data/LoadResult.h"
#include "data/ItemText.h"
#include "data/NumberText.h"
#include "link/CDiduzovIntl.h"
#include "link/Instrument.h"
#include "link/LinkThread.h"
#include "run/RunOperator.h"

#include <QDebug>

namespace {

bool Has(uint8_t byStatus, uint8_t byBit)
{
    return (byStatus & byBit) != 0;
}

std::optional<uint8_t> Status(Instrument& instrument)
{
    uint8_t byStatus = 0;
    if (!instrument.QueryStatus(&byStatus))
        return std::nullopt;
    return byStatus;
}

int TestTime(Instrument& instrument)
{
    int nSeconds = 0;
    instrument.QueryTestTime(&nSeconds);
    return nSeconds;
}

// Hours, minutes and seconds, each of at least nDigits digits in nWidth characters.
CRunSequencer::TimeTexts Split(qint64 nSeconds, int nDigits, int nWidth)
{
    return {IntegerText(nSeconds / 3600), IntegerText(nSeconds % 3600 / 60, nDigits, nWidth),
            IntegerText(nSeconds % 60, nDigits, nWidth)};
}

// As the run shows them: minutes and seconds padded with a blank.
CRunSequencer::TimeTexts RunTimeTexts(qint64 nSeconds)
{
    return Split(nSeconds, 1, 2);
}

} // namespace

template <class Job, class Done> void CRunSequencer::Ask(Job job, Done done)
{
    if (m_state == RunState::Halted)
        return;
    m_link.Post(this, std::move(job), [this, nPolls = m_nPolls, done = std::move(done)](auto result) mutable {
        if (nPolls == m_nPolls)
            done(std::move(result));
    });
}

QString CRunSequencer::NotLoadedText(int nIndex)
{
    return QStringLiteral("Step %1 could not be loaded into the KESTRIX.\nNothing was started.").arg(nIndex + 1);
}

CRunSequencer::CRunSequencer(CKestrixDoc& doc, RunRecord& record, Instrument& instrument, LinkThread& link,
                             RunOperator& user, Timing timing, QObject* pParent)
    : QObject(pParent)
    , m_doc(doc)
    , m_record(record)
    , m_instrument(instrument)
    , m_link(link)
    , m_user(user)
    , m_timing(timing)
    , m_idlePoll(*timing.pClock)
    , m_runPoll(*timing.pClock)
    , m_blink(*timing.pClock)
    , m_lostWatch(*timing.pClock)
{
    connect(&m_lostWatch, &RunTimer::timeout, this, &CRunSequencer::OnLostWatch);
    connect(&m_idlePoll, &RunTimer::timeout, this, &CRunSequencer::OnIdlePoll);
    connect(&m_runPoll, &RunTimer::timeout, this, &CRunSequencer::OnRunPoll);
    connect(&m_blink, &RunTimer::timeout, this, &CRunSequencer::OnBlink);
}

CRunSequencer::CRunSequencer(CKestrixDoc& doc, RunRecord& record, Instrument& instrument, LinkThread& link,
                             RunOperator& user)
    : CRunSequencer(doc, record, instrument, link, user, Timing())
{
}

CRunSequencer::~CRunSequencer()
{
    CloseGate();
    Send([](Instrument& instrument) { instrument.StopTest(); });
}

// The one place the state changes; a move the run does not know is refused.
bool CRunSequencer::SetState(RunState nNext)
{
    if (nNext == m_state)
        return true;
    if (!RunStates::CanMove(m_state, nNext)) {
        qWarning() << "run state" << RunStates::Name(m_state) << "cannot become" << RunStates::Name(nNext);
        return false;
    }
    const RunState nFrom = std::exchange(m_state, nNext);
    m_view.bResultsEnabled = Accepts(RunInput::Results);
    if (nFrom == RunState::Running && nNext == RunState::Paused)
        m_record.Paused(m_nLoadedStep);
    else if (nFrom == RunState::Paused && nNext == RunState::Running)
        m_record.Resumed(m_nLoadedStep);
    emit StateChanged(nFrom, m_state);
    return true;
}

void CRunSequencer::Halt()
{
    if (m_state == RunState::Halted)
        return;
    CloseGate();
    KillPolls();
    StopWatching();
    StopBlinking();
    Send([](Instrument& instrument) { instrument.StopTest(); });
    SetState(RunState::Halted);
}

void CRunSequencer::Open()
{
    if (m_doc.m_nCurrentStep < 0)
        m_doc.m_nCurrentStep = 0;
    if (CurrentStep())
        emit RowSelected(m_doc.m_nCurrentStep);
    ShowStepNumber();
    // At opening, minutes and seconds show zero-padded.
    const CSettingData& setting = m_doc.m_Setting;
    m_view.testTime = {setting.GetItemText(ITEM_TEST_HOUR), setting.GetItemText(ITEM_TEST_MIN),
                       setting.GetItemText(ITEM_TEST_SEC)};
    m_view.remainingTime = Split(CalcRemainingTime(m_doc.m_nCurrentStep, FirstStepTestTime()), 2, 0);
    emit ViewChanged();
    ArmIdlePoll();
}

// ---- the polls ----

void CRunSequencer::OnIdlePoll()
{
    Ask(
        [&instrument = m_instrument]() {
            std::optional<uint8_t> status = Status(instrument);
            // An instrument that went away (unplugged, switched off) is looked for again.
            if (!status && instrument.Reconnect())
                status = Status(instrument);
            return status;
        },
        [this](std::optional<uint8_t> status) { OnIdleStatus(status); });
}

void CRunSequencer::OnIdleStatus(std::optional<uint8_t> status)
{
    if (!status) {
        ShowUnconnected();
        ArmIdlePoll();
        emit IdlePolled(false);
        return;
    }
    m_view.bUnconnectedShown = false;
    if (Has(*status, Instrument::STATUS_RUNNING)) {
        emit ViewChanged();
        StopForeignTest(Has(*status, Instrument::STATUS_LINE_ON));
        return;
    }
    // An answer is what ends a run that ended otherwise; the times are the
    // current step's again.
    if (m_state == RunState::Ended) {
        SetState(RunState::Idle);
        ShowStepTimes();
    }
    ShowIdle(*status);
    ArmIdlePoll();
    emit IdlePolled(true);
}

// The instrument runs although no run was started here: it is stopped.
void CRunSequencer::StopForeignTest(bool bLineOn)
{
    Ask(
        [&instrument = m_instrument, bLineOn] {
            if (!bLineOn)
                instrument.LineOff();
            instrument.StopTest();
            return true;
        },
        [this](bool) {
            m_user.Tell(kInterrupted);
            ArmIdlePoll();
        });
}

void CRunSequencer::OnRunPoll()
{
    Ask(
        [&instrument = m_instrument, bStopping = m_state == RunState::Stopping] {
            RunPoll poll;
            const std::optional<uint8_t> status = Status(instrument);
            if (!status)
                return poll;
            poll.bAnswered = true;
            poll.byStatus = *status;
            if (Has(poll.byStatus, Instrument::STATUS_RUNNING))
                poll.nSeconds = TestTime(instrument);
            else if (Has(poll.byStatus, Instrument::STATUS_ERROR))
                instrument.QueryErrorText(poll.strError);
            else if (Has(poll.byStatus, Instrument::STATUS_ENDED) && !bStopping)
                poll.nSeconds = TestTime(instrument);
            return poll;
        },
        [this](const RunPoll& poll) { OnRunStatus(poll); });
}

void CRunSequencer::OnRunStatus(const RunPoll& poll)
{
    // The generator's own bursts can garble a frame: only polls failing in a
    // row lose the link.
    if (!poll.bAnswered && ++m_nFailedPolls < kLostAfterPolls) {
        ArmRunPoll();
        return;
    }
    if (!poll.bAnswered) {
        StopBlinking();
        m_view.bPauseShown = false;
        m_view.bStopEnabled = m_view.bStartEnabled = false;
        EndRun(RunEnd::CommunicationLost, kCommunicationLost);
        return;
    }
    m_nFailedPolls = 0;
    if (Has(poll.byStatus, Instrument::STATUS_RUNNING)) {
        ShowRunning(poll.byStatus);
        ShowStepNumber();
        ShowRunTimes(poll.nSeconds, CalcRemainingTime(m_nLoadedStep, poll.nSeconds));
        emit ViewChanged();
        if (m_state == RunState::Running)
            emit RunningPolled();
        ArmRunPoll();
        return;
    }
    m_view.bPauseShown = false;
    if (Has(poll.byStatus, Instrument::STATUS_ERROR)) {
        StopBlinking();
        m_view.bStopEnabled = m_view.bStartEnabled = false;
        EndRun(RunEnd::InstrumentError, poll.strError);
        return;
    }
    if (Has(poll.byStatus, Instrument::STATUS_ENDED) && m_state != RunState::Stopping) {
        ShowRunTimes(poll.nSeconds, CalcRemainingTime(m_nLoadedStep, poll.nSeconds));
        if (m_nLoadedStep + 1 < StepCount())
            Advance();
        else
            Complete();
        return;
    }
    // Ended by STOP, by the instrument's own stop, by LINE OFF, or without the end flag.
    StopBlinking();
    m_view.bStopEnabled = m_view.bStartEnabled = false;
    EndRun(RunEnd::Stopped, kStopped);
}

// The loaded step ended normally and more follow: it passed, the next one
// is loaded and started, and polled once the instrument took the start.
void CRunSequencer::Advance()
{
    const int nEnded = m_nLoadedStep;
    m_record.StepEnded(nEnded);
    emit StepEnded(nEnded, RunEnd::Completed, {});
    const int nNext = nEnded + 1;
    m_nLoadedStep = m_doc.m_nCurrentStep = nNext;
    emit RowSelected(nNext);
    ShowStepNumber();
    emit ViewChanged();
    // A step that could not be loaded is never started: the instrument would
    // run the parameters of the step before.
    Ask(
        [&instrument = m_instrument, step = m_doc.m_listExecData[size_t(nNext)], gate = Gate()] {
            instrument.StopTest();
            if (!instrument.SendStepParameters(&step))
                return Status(instrument) ? NextStart::NotLoaded : NextStart::NoAnswer;
            return StartLoaded(instrument, gate);
        },
        [this](NextStart nStart) { OnStepStartAnswered(nStart); });
}

// The status just before the "CA": a step started meanwhile on the
// instrument's own panel would be paused by it, not ours started.
CRunSequencer::NextStart CRunSequencer::StartLoaded(Instrument& instrument, const StartGate& gate)
{
    if (!gate.IsOpen())
        return NextStart::Stopped;
    const std::optional<uint8_t> before = Status(instrument);
    if (!before)
        return NextStart::NoAnswer;
    if (Has(*before, Instrument::STATUS_RUNNING)) {
        instrument.StopTest();
        return NextStart::Foreign;
    }
    if (instrument.StartTest())
        return NextStart::Started;
    // The answer was lost: the status tells whether the start was taken.
    const std::optional<uint8_t> status = Status(instrument);
    if (!status)
        return NextStart::NoAnswer;
    return Has(*status, Instrument::STATUS_RUNNING) ? NextStart::Started : NextStart::NotLoaded;
}

// A step counts as started once the instrument took its "CA"; it is first
// polled a poll's time after that.
void CRunSequencer::OnStepStartAnswered(NextStart nStart)
{
    switch (nStart) {
    case NextStart::Started:
        SetState(RunState::Running);
        m_record.StepStarted(m_nLoadedStep);
        emit StepStarted(m_nLoadedStep);
        ArmRunPoll();
        return;
    case NextStart::Stopped:
        if (m_state == RunState::Starting)
            EndRun(RunEnd::Stopped, {});
        else
            ArmRunPoll(); // the poll ends the run the stop asked for
        return;
    case NextStart::Foreign:
        StopBlinking();
        m_view.bStopEnabled = m_view.bStartEnabled = false;
        EndRun(RunEnd::Stopped, kInterrupted);
        return;
    case NextStart::NotLoaded:
    case NextStart::NoAnswer:
        break;
    }
    StopBlinking();
    m_view.bStopEnabled = m_view.bStartEnabled = false;
    if (nStart == NextStart::NoAnswer)
        EndRun(RunEnd::CommunicationLost, kCommunicationLost);
    else
        EndRun(RunEnd::NotLoaded, NotLoadedText(m_nLoadedStep));
}

// The last step ended normally: it passed, and the run starts over at step 1.
// Nothing can stop a run that has completed.
void CRunSequencer::Complete()
{
    CloseGate();
    SetState(RunState::Completing);
    StopBlinking();
    const int nLast = m_nLoadedStep;
    m_record.StepEnded(nLast);
    m_record.TestEnded(nLast, RunEnd::Completed);
    emit StepEnded(nLast, RunEnd::Completed, {});
    m_nLoadedStep = -1;
    Ask([&instrument = m_instrument] { return TestTime(instrument); },
        [this, nLast](int nSeconds) {
            ShowRunTimes(nSeconds, CalcRemainingTime(nLast, nSeconds));
            emit ViewChanged();
            emit RunEnded(RunEnd::Completed, kCompleted);
            m_user.Tell(kCompleted);
            if (m_state != RunState::Completing)
                return;
            m_doc.m_nCurrentStep = 0;
            emit RowSelected(0);
            ShowStepNumber();
            m_view.bStopEnabled = false;
            SetState(RunState::Idle);
            emit ViewChanged();
            ArmIdlePoll();
            Ask([&instrument = m_instrument] { return TestTime(instrument); },
                [this](int nTimer) {
                    // The whole run again, as selecting the first step shows it.
                    ShowRunTimes(nTimer, CalcRemainingTime(0, FirstStepTestTime()));
                    emit ViewChanged();
                });
        });
}

// An error, a stop, a lost link or a failed load ended the run; the idle
// poll takes over. The step under way ends unjudged.
void CRunSequencer::EndRun(RunEnd nHow, const QString& strText)
{
    CloseGate();
    // A step that never started ends nothing; one that was not loaded is named.
    const int nEnded = m_record.StepUnderWay() == m_nLoadedStep || nHow == RunEnd::NotLoaded ? m_nLoadedStep : -1;
    SetState(RunState::Ended);
    m_nLoadedStep = -1;
    m_nFailedPolls = 0;
    const bool bError = nHow == RunEnd::InstrumentError;
    // The EUT's fail input firing is the EUT failing.
    const bool bEutFailed = bError && strText == CDiduzovIntl::ErrorText(CDiduzovIntl::ERROR_EUT_FAIL);
    m_record.TestEnded(nEnded, nHow, bError ? strText : QString(), bEutFailed);
    if (nEnded >= 0)
        emit StepEnded(nEnded, nHow, strText);
    emit ViewChanged();
    emit RunEnded(nHow, strText);
    if (nHow == RunEnd::CommunicationLost) {
        m_nLostSinceMs = m_timing.pClock->SteadyMs();
        m_lostWatch.start(m_timing.nRunPollMs);
    }
    if (!strText.isEmpty()) {
        m_user.Tell(strText);
        if (bError)
            Send([](Instrument& instrument) { instrument.ResetError(); });
    }
    if (m_nLostSinceMs < 0)
        ArmIdlePoll();
}

// After a lost link, message open or not: an instrument that answers again
// and still runs the lost step is stopped at once; one that stays silent is
// sent "CB" at every try, for kLostStopMs. The idle poll waits meanwhile.
void CRunSequencer::OnLostWatch()
{
    m_link.Post(
        this,
        [&instrument = m_instrument] {
            std::optional<uint8_t> status = Status(instrument);
            // An instrument plugged in again is looked for, as the idle poll would.
            if (!status && instrument.Reconnect())
                status = Status(instrument);
            if (!status || Has(*status, Instrument::STATUS_RUNNING))
                instrument.StopTest();
            return status;
        },
        [this, nWatch = m_nWatch](std::optional<uint8_t> status) {
            if (nWatch != m_nWatch)
                return;
            if (status) {
                EndLostWatch(true, Has(*status, Instrument::STATUS_RUNNING));
                return;
            }
            ShowUnconnected();
            if (m_timing.pClock->SteadyMs() - m_nLostSinceMs >= kLostStopMs)
                EndLostWatch(false, false);
            else
                m_lostWatch.start(m_timing.nRunPollMs);
        });
}

void CRunSequencer::EndLostWatch(bool bAnswered, bool bStopped)
{
    if (bAnswered)
        m_record.LinkReturned(bStopped);
    else
        m_record.LinkNotReturned();
    StopWatching();
    emit LostLinkSettled(bAnswered, bStopped);
    ArmIdlePoll();
}

void CRunSequencer::StopWatching()
{
    m_lostWatch.stop();
    m_nLostSinceMs = -1;
    ++m_nWatch;
}

void CRunSequencer::OnBlink()
{
    SetLamp(!m_view.bLampLit);
    emit ViewChanged();
    m_blink.start(m_timing.nBlinkMs);
}

// ---- the buttons ----

void CRunSequencer::OnLineOn()
{
    if (!Accepts(RunInput::LineOn))
        return;
    SetState(RunState::SwitchingLine);
    m_link.Post(this, [&instrument = m_instrument] { return Status(instrument); },
                [this](std::optional<uint8_t> status) {
                    if (m_state != RunState::SwitchingLine)
                        return;
                    if (!status || Has(*status, Instrument::STATUS_RUNNING | Instrument::STATUS_LINE_ON)) {
                        SetState(RunState::Idle);
                        emit LineOnEnded(status && Has(*status, Instrument::STATUS_LINE_ON));
                        return;
                    }
                    KillPolls();
                    const bool bConfirmed = m_user.Confirm(kLineOnQuestion);
                    if (m_state != RunState::SwitchingLine)
                        return;
                    if (!bConfirmed) {
                        SetState(RunState::Idle);
                        ArmIdlePoll();
                        emit LineOnEnded(false);
                        return;
                    }
                    Ask(
                        [&instrument = m_instrument]() -> std::optional<uint8_t> {
                            instrument.ResetError();
                            instrument.StopTest();
                            if (!instrument.LineOn())
                                return std::nullopt;
                            return Status(instrument);
                        },
                        [this](std::optional<uint8_t> status) {
                            if (status) {
                                ShowLine(*status);
                                emit ViewChanged();
                            }
                            SetState(RunState::Idle);
                            ArmIdlePoll();
                            emit LineOnEnded(status && Has(*status, Instrument::STATUS_LINE_ON));
                        });
                });
}

// The buttons follow at the next poll; during a run this stops it too.
void CRunSequencer::OnLineOff()
{
    if (!Accepts(RunInput::LineOff))
        return;
    CloseGate();
    Send([](Instrument& instrument) {
        instrument.StopTest();
        instrument.LineOff();
    });
    m_view.strLineText = QStringLiteral("LINE OFF");
    emit ViewChanged();
}

void CRunSequencer::OnStart()
{
    if (!Accepts(RunInput::Start))
        return;
    if (m_state != RunState::Idle) {
        PauseOrResume(m_state == RunState::Running);
        return;
    }
    KillPolls();
    ++m_nRun;
    if (!CurrentStep()) {
        m_user.Tell(kNoStep);
        ArmIdlePoll();
        return;
    }
    SetState(RunState::Starting);
    ShowStepNumber();
    emit ViewChanged();
    Ask(
        [&instrument = m_instrument] {
            StartCheck check;
            check.status = Status(instrument);
            if (check.status && !Has(*check.status, Instrument::STATUS_RUNNING))
                instrument.QueryModel(&check.nMachineType);
            return check;
        },
        [this](const StartCheck& check) { OnStartChecked(check); });
}

void CRunSequencer::OnStartChecked(const StartCheck& check)
{
    if (!check.status) {
        SetState(RunState::Idle);
        ArmIdlePoll();
    } else if (Has(*check.status, Instrument::STATUS_RUNNING)) {
        // Nothing of this run is in the instrument: what runs there is not ours to judge.
        SetState(RunState::Idle);
        StopForeignTest(Has(*check.status, Instrument::STATUS_LINE_ON));
    } else if (uint32_t(check.nMachineType) != m_doc.m_Setting.m_ulMachineType) {
        // A setting of another model would drive lines this instrument does not have.
        SetState(RunState::Idle);
        m_user.Tell(CDocFileResult::Refused(LOAD_OTHER_MACHINE).m_strMessage);
        ArmIdlePoll();
    } else {
        StartFromCurrentStep();
    }
}

void CRunSequencer::StartFromCurrentStep()
{
    const CExecData step = *CurrentStep();
    m_nLoadedStep = m_doc.m_nCurrentStep;
    emit RowSelected(m_nLoadedStep);
    m_view.testTime = Split(step.m_lTestTime, 1, 0);
    m_view.bLineOnEnabled = false;
    emit ViewChanged();
    Ask(
        [&instrument = m_instrument, step] {
            instrument.ResetError();
            instrument.StopTest();
            return instrument.SendStepParameters(&step);
        },
        [this](bool bLoaded) { OnStepLoaded(bLoaded); });
}

void CRunSequencer::OnStepLoaded(bool bLoaded)
{
    if (!bLoaded) {
        const QString strText = NotLoadedText(m_nLoadedStep);
        m_record.TestEnded(m_nLoadedStep, RunEnd::NotLoaded);
        emit RunEnded(RunEnd::NotLoaded, strText);
        m_user.Tell(strText);
        OnStartAnswered(false);
        return;
    }
    OnStartAnswered(m_user.Confirm(kStarting));
}

void CRunSequencer::OnStartAnswered(bool bConfirmed)
{
    if (m_state != RunState::Starting)
        return;
    if (bConfirmed) {
        Ask([&instrument = m_instrument, gate = Gate()] { return StartLoaded(instrument, gate); },
            [this](NextStart nStart) { OnStepStartAnswered(nStart); });
        return;
    }
    // The parameters stay loaded; nothing starts.
    CloseGate();
    m_nLoadedStep = -1;
    Ask([&instrument = m_instrument] { return Status(instrument); },
        [this](std::optional<uint8_t> status) {
            if (status && !Has(*status, Instrument::STATUS_LINE_ON)) {
                m_view.bLineOnEnabled = true;
                emit ViewChanged();
            }
            SetState(RunState::Idle);
            ArmIdlePoll();
        });
}

// A "CA" pauses or resumes only the step that the status, read just before
// it, shows still running (or paused): a step that has ended meanwhile would
// start again. The run poll goes on and shows what came of it.
void CRunSequencer::PauseOrResume(bool bPause, std::function<void()> taken)
{
    Ask(
        [&instrument = m_instrument, gate = Gate(), bPause] {
            const std::optional<uint8_t> status = Status(instrument);
            if (!status || !Has(*status, Instrument::STATUS_RUNNING))
                return false;
            return Has(*status, Instrument::STATUS_PAUSED) != bPause && gate.IsOpen() && instrument.StartTest();
        },
        [taken = std::move(taken)](bool bTaken) {
            if (bTaken && taken)
                taken();
        });
}

void CRunSequencer::PauseForEut(std::function<void()> paused)
{
    if (m_state == RunState::Running)
        PauseOrResume(true, std::move(paused));
}

CRunSequencer::StopRequest CRunSequencer::RequestStop()
{
    switch (m_state) {
    case RunState::Running:
    case RunState::Paused:
        OnStop();
        return StopRequest::Stopping;
    case RunState::Stopping:
    case RunState::Completing:
        return StopRequest::EndsByItself;
    default:
        CloseGate();
        return StopRequest::NothingRuns;
    }
}

void CRunSequencer::OnStop()
{
    if (!Accepts(RunInput::Stop))
        return;
    CloseGate();
    KillPolls();
    SetState(RunState::Stopping);
    Send([](Instrument& instrument) { instrument.StopTest(); });
    ArmRunPoll();
}

void CRunSequencer::OnEscape()
{
    if (Accepts(RunInput::Escape) && m_view.bStopEnabled)
        OnStop();
}

void CRunSequencer::SelectStep(int nIndex)
{
    if (nIndex < 0 || nIndex >= StepCount() || !Accepts(RunInput::SelectRow))
        return;
    m_doc.m_nCurrentStep = nIndex;
    ShowStepNumber();
    ShowStepTimes();
    emit ViewChanged();
}

// The current step's time, and all that is left from it.
void CRunSequencer::ShowStepTimes()
{
    const int32_t lTestTime = FirstStepTestTime();
    m_view.testTime = RunTimeTexts(lTestTime);
    m_view.remainingTime = RunTimeTexts(CalcRemainingTime(m_doc.m_nCurrentStep, lTestTime));
}

void CRunSequencer::AskRunning(QObject* pContext, std::function<void(bool bRunning)> answer)
{
    m_link.Post(pContext, [&instrument = m_instrument] { return Status(instrument); },
                [answer = std::move(answer)](std::optional<uint8_t> status) {
                    answer(status && Has(*status, Instrument::STATUS_RUNNING));
                });
}

qint64 CRunSequencer::CalcRemainingTime(int nIndex, qint64 nSeconds) const
{
    const qint64 nStepTime = FirstStepTestTime();
    const qint64 nCount = StepCount();
    const qint64 nAfter = nCount - nIndex - 1;
    return (nAfter >= 0 ? nAfter : nCount) * nStepTime + (nSeconds <= nStepTime ? nSeconds : 0);
}

// ---- what the dialog shows ----

void CRunSequencer::ShowUnconnected()
{
    StopBlinking();
    m_view.bUnconnectedShown = true;
    m_view.bStartEnabled = m_view.bStopEnabled = m_view.bLineOnEnabled = m_view.bLineOffEnabled = false;
    emit ViewChanged();
}

void CRunSequencer::ShowIdle(uint8_t byStatus)
{
    StopBlinking();
    m_view.bStopEnabled = false;
    m_view.bStartEnabled = true;
    m_view.bPauseShown = false;
    ShowLine(byStatus);
    const bool bLineOn = Has(byStatus, Instrument::STATUS_LINE_ON);
    if (bLineOn != m_view.bLampLit)
        SetLamp(bLineOn);
    m_view.bPlayIcon = true;
    emit ViewChanged();
}

void CRunSequencer::ShowLine(uint8_t byStatus)
{
    const bool bLineOn = Has(byStatus, Instrument::STATUS_LINE_ON);
    m_view.bLineOnEnabled = !bLineOn;
    m_view.bLineOffEnabled = bLineOn;
    m_view.strLineText = bLineOn ? QStringLiteral("LINE ON") : QStringLiteral("LINE OFF");
}

void CRunSequencer::ShowRunning(uint8_t byStatus)
{
    if (!m_blink.isActive())
        m_blink.start(m_timing.nBlinkMs);
    m_view.bStartEnabled = m_view.bStopEnabled = true;
    const bool bPaused = Has(byStatus, Instrument::STATUS_PAUSED);
    if (m_state != RunState::Stopping)
        SetState(bPaused ? RunState::Paused : RunState::Running);
    m_view.bPlayIcon = bPaused;
    m_view.bPauseShown = bPaused;
    m_view.bLineOnEnabled = false;
    m_view.bLineOffEnabled = Has(byStatus, Instrument::STATUS_LINE_ON);
}

void CRunSequencer::ShowRunTimes(int nStepSeconds, qint64 nTotalSeconds)
{
    m_view.testTime = RunTimeTexts(nStepSeconds);
    m_view.remainingTime = RunTimeTexts(nTotalSeconds);
    emit TimesRead(m_nLoadedStep, nStepSeconds, nTotalSeconds);
}

void CRunSequencer::ShowStepNumber()
{
    m_view.strStepNumber = CurrentStep() ? QString::number(m_doc.m_nCurrentStep + 1) : QString();
}

void CRunSequencer::SetLamp(bool bLit)
{
    m_view.bLampLit = bLit;
}

// Blinking always stops before a message of the run opens, so nothing of
// the run ticks behind it.
void CRunSequencer::StopBlinking()
{
    if (!m_blink.isActive())
        return;
    m_blink.stop();
    SetLamp(false);
}

// ---- timers and the link ----

void CRunSequencer::KillPolls()
{
    m_idlePoll.stop();
    m_runPoll.stop();
    ++m_nPolls;
}

void CRunSequencer::ArmIdlePoll()
{
    if (m_state != RunState::Halted)
        m_idlePoll.start(m_timing.nIdlePollMs);
}

void CRunSequencer::ArmRunPoll()
{
    if (m_state != RunState::Halted)
        m_runPoll.start(m_timing.nRunPollMs);
}

CRunSequencer::StartGate CRunSequencer::Gate() const
{
    StartGate gate;
    gate.m_pStopped = m_pStopped;
    gate.m_nRun = m_nRun;
    return gate;
}

void CRunSequencer::CloseGate()
{
    m_pStopped->store(m_nRun);
}

void CRunSequencer::Send(std::function<void(Instrument&)> commands)
{
    if (m_state == RunState::Halted)
        return;
    m_link.Post([&instrument = m_instrument, commands = std::move(commands)] { commands(instrument); });
}

int32_t CRunSequencer::FirstStepTestTime() const
{
    return m_doc.m_listExecData.empty() ? 0 : m_doc.m_listExecData.front().m_lTestTime;
}

const CExecData* CRunSequencer::CurrentStep() const
{
    const int nIndex = m_doc.m_nCurrentStep;
    return nIndex >= 0 && nIndex < StepCount() ? &m_doc.m_listExecData[size_t(nIndex)] : nullptr;
}

int CRunSequencer::StepCount() const
{
    return int(m_doc.m_listExecData.size());
}
