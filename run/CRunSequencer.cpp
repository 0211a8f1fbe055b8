#include "run/CRunSequencer.h"

#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "data/NumberText.h"
#include "run/RunOperator.h"
#include "link/Instrument.h"
#include "link/LinkThread.h"

namespace {

enum Judgement { JUDGED_NONE = 0, JUDGED_PASS = 2 };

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
    if (m_bHalted)
        return;
    m_link.Post(this, std::move(job), [this, nPolls = m_nPolls, done = std::move(done)](auto result) mutable {
        if (nPolls == m_nPolls)
            done(std::move(result));
    });
}

CRunSequencer::CRunSequencer(CKestrixDoc& doc, Instrument& instrument, LinkThread& link, RunOperator& user,
                             Timing timing, QObject* pParent)
    : QObject(pParent)
    , m_doc(doc)
    , m_instrument(instrument)
    , m_link(link)
    , m_user(user)
    , m_timing(timing)
{
    for (QTimer* pTimer : {&m_idlePoll, &m_runPoll, &m_blink})
        pTimer->setSingleShot(true);
    connect(&m_idlePoll, &QTimer::timeout, this, &CRunSequencer::OnIdlePoll);
    connect(&m_runPoll, &QTimer::timeout, this, &CRunSequencer::OnRunPoll);
    connect(&m_blink, &QTimer::timeout, this, &CRunSequencer::OnBlink);
}

CRunSequencer::CRunSequencer(CKestrixDoc& doc, Instrument& instrument, LinkThread& link, RunOperator& user,
                             QObject* pParent)
    : CRunSequencer(doc, instrument, link, user, Timing(), pParent)
{
}

CRunSequencer::~CRunSequencer()
{
    Send([](Instrument& instrument) { instrument.StopTest(); });
}

void CRunSequencer::Halt()
{
    KillPolls();
    StopBlinking();
    Send([](Instrument& instrument) { instrument.StopTest(); });
    m_bHalted = true;
    m_bBusy = true;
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
    m_view.remainingTime =
        Split(CalcRemainingTime(m_doc.m_nCurrentStep, FirstStepTestTime()), 2, 0);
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
        // Running although no run was started here: stop it.
        const bool bLineOn = Has(*status, Instrument::STATUS_LINE_ON);
        emit ViewChanged();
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
        return;
    }
    ShowIdle(*status);
    ArmIdlePoll();
    emit IdlePolled(true);
}

void CRunSequencer::OnRunPoll()
{
    m_nRunState = RUN_RUNNING;
    Ask(
        [&instrument = m_instrument, bStopRequested = m_bStopRequested] {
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
            else if (Has(poll.byStatus, Instrument::STATUS_ENDED) && !bStopRequested)
                poll.nSeconds = TestTime(instrument);
            return poll;
        },
        [this](const RunPoll& poll) { OnRunStatus(poll); });
}

void CRunSequencer::OnRunStatus(const RunPoll& poll)
{
    if (!poll.bAnswered) {
        StopBlinking();
        m_view.bPauseShown = false;
        m_view.bStopEnabled = m_view.bStartEnabled = false;
        emit ViewChanged();
        EndRun(RunEnd::CommunicationLost, kCommunicationLost);
        return;
    }
    if (Has(poll.byStatus, Instrument::STATUS_RUNNING)) {
        ShowRunning(poll.byStatus);
        ShowStepNumber();
        ShowRunTimes(poll.nSeconds, CalcRemainingTime(m_doc.m_nCurrentStep, poll.nSeconds));
        emit ViewChanged();
        if (m_nRunState == RUN_RUNNING)
            emit RunningPolled();
        ArmRunPoll();
        return;
    }
    m_view.bPauseShown = false;
    if (Has(poll.byStatus, Instrument::STATUS_ERROR)) {
        StopBlinking();
        m_view.bStopEnabled = m_view.bStartEnabled = false;
        emit ViewChanged();
        EndRun(RunEnd::InstrumentError, poll.strError);
        return;
    }
    if (Has(poll.byStatus, Instrument::STATUS_ENDED) && !m_bStopRequested) {
        ShowRunTimes(poll.nSeconds, CalcRemainingTime(m_doc.m_nCurrentStep, poll.nSeconds));
        if (m_doc.m_nCurrentStep + 1 < int(m_doc.m_listExecData.size()))
            Advance();
        else
            Complete();
        return;
    }
    // Ended by STOP, by the instrument's own stop, by LINE OFF, or without the end flag.
    StopBlinking();
    m_view.bStopEnabled = m_view.bStartEnabled = false;
    emit ViewChanged();
    EndRun(RunEnd::Stopped, kStopped);
}

// The step ended normally and more follow: it passed, the next one starts.
void CRunSequencer::Advance()
{
    const int nEnded = m_doc.m_nCurrentStep;
    SetJudgement(nEnded, JUDGED_PASS);
    emit StepEnded(nEnded);
    const int nNext = ++m_doc.m_nCurrentStep;
    SetJudgement(nNext, JUDGED_NONE);
    emit RowSelected(nNext);
    emit ViewChanged();
    Send([step = m_doc.m_listExecData[size_t(nNext)]](Instrument& instrument) {
        instrument.StopTest();
        instrument.SendStepParameters(&step);
        instrument.StartTest();
    });
    emit StepStarted(nNext);
    ArmRunPoll();
}

// The last step ended normally: it passed, and the run starts over at step 1.
void CRunSequencer::Complete()
{
    StopBlinking();
    const int nLast = m_doc.m_nCurrentStep;
    SetJudgement(nLast, JUDGED_PASS);
    emit StepEnded(nLast);
    Ask([&instrument = m_instrument] { return TestTime(instrument); },
        [this, nLast](int nSeconds) {
            ShowRunTimes(nSeconds, CalcRemainingTime(nLast, nSeconds));
            emit ViewChanged();
            emit RunEnded(RunEnd::Completed, kCompleted);
            m_user.Tell(kCompleted);
            ArmIdlePoll();
            m_doc.m_nCurrentStep = 0;
            emit RowSelected(0);
            ShowStepNumber();
            m_view.bStopEnabled = false;
            emit ViewChanged();
            Ask([&instrument = m_instrument] { return TestTime(instrument); },
                [this](int nTimer) {
                    // The whole run again, as selecting the first step shows it.
                    ShowRunTimes(nTimer, CalcRemainingTime(0, FirstStepTestTime()));
                    emit ViewChanged();
                });
        });
}

// An error, a stop or a lost link ended the run; the idle poll takes over.
void CRunSequencer::EndRun(RunEnd nHow, const QString& strText)
{
    emit RunEnded(nHow, strText);
    if (!strText.isEmpty()) {
        m_user.Tell(strText);
        if (nHow == RunEnd::InstrumentError)
            Send([](Instrument& instrument) { instrument.ResetError(); });
    }
    ArmIdlePoll();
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
    if (m_bBusy)
        return;
    m_bBusy = true;
    m_link.Post(this, [&instrument = m_instrument] { return Status(instrument); },
                [this](std::optional<uint8_t> status) {
                    m_bBusy = false;
                    if (!status || Has(*status, Instrument::STATUS_RUNNING | Instrument::STATUS_LINE_ON)) {
                        emit LineOnEnded(status && Has(*status, Instrument::STATUS_LINE_ON));
                        return;
                    }
                    KillPolls();
                    if (!m_user.Confirm(kLineOnQuestion)) {
                        ArmIdlePoll();
                        emit LineOnEnded(false);
                        return;
                    }
                    m_bBusy = true;
                    Ask(
                        [&instrument = m_instrument]() -> std::optional<uint8_t> {
                            instrument.ResetError();
                            instrument.StopTest();
                            if (!instrument.LineOn())
                                return std::nullopt;
                            return Status(instrument);
                        },
                        [this](std::optional<uint8_t> status) {
                            m_bBusy = false;
                            if (status) {
                                ShowLine(*status);
                                emit ViewChanged();
                            }
                            ArmIdlePoll();
                            emit LineOnEnded(status && Has(*status, Instrument::STATUS_LINE_ON));
                        });
                });
}

// The buttons follow at the next poll; during a run this stops it too.
void CRunSequencer::OnLineOff()
{
    if (m_bBusy)
        return;
    Send([](Instrument& instrument) {
        instrument.StopTest();
        instrument.LineOff();
    });
    m_view.strLineText = QStringLiteral("LINE OFF");
    emit ViewChanged();
}

void CRunSequencer::OnStart()
{
    if (m_bBusy)
        return;
    KillPolls();
    if (!CurrentStep()) {
        m_user.Tell(kNoStep);
        ArmIdlePoll();
        return;
    }
    ShowStepNumber();
    emit ViewChanged();
    m_bBusy = true;
    Ask([&instrument = m_instrument] { return Status(instrument); },
        [this](std::optional<uint8_t> status) {
            m_bBusy = false;
            if (!status) {
                ArmIdlePoll();
            } else if (Has(*status, Instrument::STATUS_RUNNING)) {
                Send([](Instrument& instrument) { instrument.StartTest(); }); // pause or resume
                ArmRunPoll();
            } else {
                StartFromCurrentStep();
            }
        });
}

void CRunSequencer::StartFromCurrentStep()
{
    const CExecData step = *CurrentStep();
    emit RowSelected(m_doc.m_nCurrentStep);
    m_view.testTime = Split(step.m_lTestTime, 1, 0);
    m_view.bLineOnEnabled = false;
    emit ViewChanged();
    m_bBusy = true;
    Ask(
        [&instrument = m_instrument, step] {
            instrument.ResetError();
            instrument.StopTest();
            instrument.SendStepParameters(&step);
            return true;
        },
        [this](bool) { OnStepLoaded(); });
}

void CRunSequencer::OnStepLoaded()
{
    m_bBusy = false;
    if (m_user.Confirm(kStarting)) {
        m_bResultsExist = true;
        m_bStopRequested = false;
        SetJudgement(m_doc.m_nCurrentStep, JUDGED_NONE);
        Send([](Instrument& instrument) { instrument.StartTest(); });
        emit StepStarted(m_doc.m_nCurrentStep);
        ArmRunPoll();
        return;
    }
    // The parameters stay loaded; nothing starts.
    m_bBusy = true;
    Ask([&instrument = m_instrument] { return Status(instrument); },
        [this](std::optional<uint8_t> status) {
            m_bBusy = false;
            if (status && !Has(*status, Instrument::STATUS_LINE_ON)) {
                m_view.bLineOnEnabled = true;
                emit ViewChanged();
            }
            ArmIdlePoll();
        });
}

void CRunSequencer::OnStop()
{
    if (m_bHalted)
        return;
    KillPolls();
    m_bBusy = false;
    m_bStopRequested = true;
    Send([](Instrument& instrument) { instrument.StopTest(); });
    ArmRunPoll();
}

void CRunSequencer::OnEscape()
{
    if (m_view.bStopEnabled)
        OnStop();
}

void CRunSequencer::SelectStep(int nIndex)
{
    if (nIndex < 0 || m_nRunState != RUN_IDLE)
        return;
    m_doc.m_nCurrentStep = nIndex;
    ShowStepNumber();
    const int32_t lTestTime = FirstStepTestTime();
    m_view.testTime = RunTimeTexts(lTestTime);
    m_view.remainingTime = RunTimeTexts(CalcRemainingTime(nIndex, lTestTime));
    emit ViewChanged();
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
    const qint64 nCount = qint64(m_doc.m_listExecData.size());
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
    m_nRunState = RUN_IDLE;
    StopBlinking();
    m_view.bStopEnabled = false;
    m_view.bStartEnabled = true;
    m_view.bPauseShown = false;
    ShowLine(byStatus);
    const bool bLineOn = Has(byStatus, Instrument::STATUS_LINE_ON);
    if (bLineOn != m_view.bLampLit)
        SetLamp(bLineOn);
    m_view.bPlayIcon = true;
    m_view.bJudgementsEnabled = true;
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
    if (!m_bBlinking) {
        m_blink.start(m_timing.nBlinkMs);
        m_bBlinking = true;
    }
    m_view.bStartEnabled = m_view.bStopEnabled = true;
    const bool bPaused = Has(byStatus, Instrument::STATUS_PAUSED);
    m_nRunState = bPaused ? RUN_PAUSED : RUN_RUNNING;
    m_view.bPlayIcon = bPaused;
    m_view.bPauseShown = bPaused;
    m_view.bLineOnEnabled = false;
    m_view.bLineOffEnabled = Has(byStatus, Instrument::STATUS_LINE_ON);
    m_view.bJudgementsEnabled = false;
}

void CRunSequencer::ShowRunTimes(int nStepSeconds, qint64 nTotalSeconds)
{
    m_view.testTime = RunTimeTexts(nStepSeconds);
    m_view.remainingTime = RunTimeTexts(nTotalSeconds);
    emit TimesRead(m_doc.m_nCurrentStep, nStepSeconds, nTotalSeconds);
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
    if (!m_bBlinking)
        return;
    m_blink.stop();
    SetLamp(false);
    m_bBlinking = false;
}

void CRunSequencer::SetJudgement(int nIndex, int nResult)
{
    m_doc.m_listExecData[size_t(nIndex)].m_nResult = nResult;
    emit RowChanged(nIndex);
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
    if (m_bHalted)
        return;
    m_idlePoll.start(m_timing.nIdlePollMs);
}

void CRunSequencer::ArmRunPoll()
{
    if (m_bHalted)
        return;
    m_runPoll.start(m_timing.nRunPollMs);
}


void CRunSequencer::Send(std::function<void(Instrument&)> commands)
{
    if (m_bHalted)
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
    return nIndex >= 0 && size_t(nIndex) < m_doc.m_listExecData.size() ? &m_doc.m_listExecData[size_t(nIndex)] : nullptr;
}
