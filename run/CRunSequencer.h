#pragma once

#include "records/RunClock.h"
#include "records/RunRecord.h"
#include "records/RunTimer.h"
#include "run/RunState.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CExecData;
class CKestrixDoc;
class Instrument;
class LinkThread;
class RunOperator;

// Runs a document's steps on the instrument, one after another from the
// current step, and keeps what the execution dialog shows of the run. The
// run's state is held here alone and changed by one transition function;
// what a state does not accept is refused here, whoever asks. The instrument
// is polled from single-shot timers, each armed again when its tick has
// ended: an idle poll while no run is in progress, a run poll during a run,
// and the lamp's blink. Every "CA" is sent by a job that looks, just before
// it, whether a stop was asked for since its run's START: none goes out
// after one. Exchanges run on the link thread; the decisions and
// the messages are made here, on the window's thread, and every judgement
// goes to the run record. No widgets: kestrix-cli runs tests with it too.
class CRunSequencer : public QObject
{
    Q_OBJECT

public:
    using RunEnd = RunRecord::TestEnd;

    // Polls failing in a row before the link counts as lost.
    static constexpr int kLostAfterPolls = 3;
    // How long a lost instrument is tried with "CB" before it is given up.
    static constexpr int kLostStopMs = 10000;

    struct Timing {
        int nIdlePollMs = 200;
        int nRunPollMs = 200;
        int nBlinkMs = 500;
        RunClock* pClock = &RunClock::System();
    };

    // What a request to stop found.
    enum class StopRequest { Stopping, EndsByItself, NothingRuns };

    struct TimeTexts {
        QString strHours, strMinutes, strSeconds;
        bool operator==(const TimeTexts&) const = default;
    };

    // What the dialog shows of the run.
    struct View {
        bool bStartEnabled = true;
        bool bStopEnabled = false;
        bool bLineOnEnabled = true;
        bool bLineOffEnabled = false;
        bool bResultsEnabled = true; // the result choice, Set All, Del.All and Create Report
        bool bPauseShown = false;
        bool bUnconnectedShown = false;
        bool bPlayIcon = true; // START shows play, else pause
        bool bLampLit = false;
        QString strLineText = QStringLiteral("LINE OFF");
        QString strStepNumber;
        TimeTexts testTime;
        TimeTexts remainingTime;
    };

    static inline const QString kLineOnQuestion = QStringLiteral("You are about to turn on the EUT line.\nAre you sure?");
    static inline const QString kStarting = QStringLiteral("Test starting.");
    static inline const QString kNoStep = QStringLiteral("There is no test step to start.");
    static inline const QString kInterrupted = QStringLiteral("Error!\nTest interrupted.");
    static inline const QString kCommunicationLost =
        QStringLiteral("Communication with KESTRIX not available.\nCheck the error shown on the KESTRIX screen.");
    static inline const QString kStopped = QStringLiteral("Test is stopped.");
    static inline const QString kCompleted = QStringLiteral("Test has been completed.");
    // Step N could not be loaded into the instrument; nothing was started.
    static QString NotLoadedText(int nIndex);

    CRunSequencer(CKestrixDoc& doc, RunRecord& record, Instrument& instrument, LinkThread& link, RunOperator& user,
                  Timing timing, QObject* pParent = nullptr);
    CRunSequencer(CKestrixDoc& doc, RunRecord& record, Instrument& instrument, LinkThread& link, RunOperator& user);
    // Stops the instrument ("CB") on the way out, whatever it was doing.
    ~CRunSequencer() override;

    // Shows the setting's times and the current step, and starts the idle poll.
    void Open();

    void OnLineOn();
    void OnLineOff();
    // Starts a run from the current step; during a run, pauses or resumes it.
    void OnStart();
    void OnStop();
    // Esc: a STOP while the run can be stopped.
    void OnEscape();
    // A monitor saw the EUT fail: pauses a step that still runs unpaused,
    // then paused() once the instrument took the pause.
    void PauseForEut(std::function<void()> paused);
    // A signal or the program's end asks the run to stop: STOP while a step
    // runs or is paused; NothingRuns when no test is under way, and then no
    // "CA" goes out from here on.
    StopRequest RequestStop();
    // Makes a step current while no run is in progress.
    void SelectStep(int nIndex);
    // Asks whether a test runs or is paused; answer(true) when it does.
    void AskRunning(QObject* pContext, std::function<void(bool bRunning)> answer);
    // The program goes away: stops the instrument ("CB") and sends nothing
    // more; polls and answers still on their way are dropped.
    void Halt();

    RunState GetState() const { return m_state; }
    // The step loaded into the instrument for this run, from START to the
    // run's end; -1 while none is.
    int LoadedStep() const { return m_nLoadedStep; }
    bool Accepts(RunInput nInput) const { return RunStates::Accepts(m_state, nInput); }
    const View& GetView() const { return m_view; }

    // Seconds left of the whole run from step nIndex, with nSeconds left of it.
    qint64 CalcRemainingTime(int nIndex, qint64 nSeconds) const;

signals:
    void StateChanged(RunState nFrom, RunState nTo);
    void ViewChanged();
    void RowSelected(int nIndex); // a step became current
    // The run polled a running step: a focused START hands the focus to STOP.
    void RunningPolled();
    void StepStarted(int nIndex);
    void TimesRead(int nIndex, int nStepSeconds, qint64 nRemainingSeconds);
    // A started step's test ended: nHow is Completed when it ended normally,
    // else how the run ended with it, with the text told of it.
    void StepEnded(int nIndex, CRunSequencer::RunEnd nHow, const QString& strText);
    void RunEnded(CRunSequencer::RunEnd nHow, const QString& strText);
    // An idle poll ended; bAnswered is false while the instrument does not answer.
    void IdlePolled(bool bAnswered);
    // LINE ON ended, asked or not; bLineOn tells whether the line is on now.
    void LineOnEnded(bool bLineOn);
    // After a lost link: the instrument answered again (and was stopped if
    // it still ran), or did not within kLostStopMs of "CB" sent into the silence.
    void LostLinkSettled(bool bAnswered, bool bStopped);

private:
    enum class NextStart { Started, NotLoaded, Stopped, Foreign, NoAnswer };

    // Whether a "CA" may still go out: closed by any request to stop until
    // the next START. Checked on the link thread, right before the "CA".
    class StartGate
    {
    public:
        bool IsOpen() const { return m_pStopped->load() < m_nRun; }

    private:
        friend class CRunSequencer;
        std::shared_ptr<std::atomic<int>> m_pStopped;
        int m_nRun = 0;
    };

    struct StartCheck {
        std::optional<uint8_t> status;
        int nMachineType = 0;
    };

    struct RunPoll {
        bool bAnswered = false;
        uint8_t byStatus = 0;
        int nSeconds = 0;
        QString strError;
    };

    bool SetState(RunState nNext);

    void OnIdlePoll();
    void OnIdleStatus(std::optional<uint8_t> status);
    void StopForeignTest(bool bLineOn);
    void OnRunPoll();
    void OnRunStatus(const RunPoll& poll);
    void OnBlink();
    void OnStartChecked(const StartCheck& check);
    void StartFromCurrentStep();
    void OnStepLoaded(bool bLoaded);
    void OnStartAnswered(bool bConfirmed);
    void Advance();
    static NextStart StartLoaded(Instrument& instrument, const StartGate& gate);
    void Complete();
    void EndRun(RunEnd nHow, const QString& strText);
    void OnLostWatch();
    void EndLostWatch(bool bAnswered, bool bStopped);
    void StopWatching();
    void PauseOrResume(bool bPause, std::function<void()> taken = {});
    void OnStepStartAnswered(NextStart nStart);
    StartGate Gate() const;
    void CloseGate();

    void ShowUnconnected();
    void ShowIdle(uint8_t byStatus);
    void ShowLine(uint8_t byStatus);
    void ShowRunning(uint8_t byStatus);
    void ShowRunTimes(int nStepSeconds, qint64 nTotalSeconds);
    void ShowStepNumber();
    void ShowStepTimes();
    void SetLamp(bool bLit);
    void StopBlinking();

    void KillPolls();
    void ArmIdlePoll();
    void ArmRunPoll();
    // Runs job on the link thread; then done(result) here, unless the polls
    // were killed meanwhile.
    template <class Job, class Done> void Ask(Job job, Done done);
    // Sends without waiting for the outcome.
    void Send(std::function<void(Instrument&)> commands);

    int32_t FirstStepTestTime() const;
    const CExecData* CurrentStep() const;
    int StepCount() const;

    CKestrixDoc& m_doc;
    RunRecord& m_record;
    Instrument& m_instrument;
    LinkThread& m_link;
    RunOperator& m_user;
    const Timing m_timing;

    RunTimer m_idlePoll;
    RunTimer m_runPoll;
    RunTimer m_blink;
    RunTimer m_lostWatch;
    int m_nPolls = 0; // bumped whenever the polls are killed, so that a tick under way ends quietly
    int m_nWatch = 0; // bumped when the lost link's watch ends
    int m_nFailedPolls = 0;
    qint64 m_nLostSinceMs = -1; // when the lost link's watch began; -1 while none runs
    std::shared_ptr<std::atomic<int>> m_pStopped = std::make_shared<std::atomic<int>>(0); // the last run stopped
    int m_nRun = 0;             // bumped at every START of a run

    RunState m_state = RunState::Idle;
    int m_nLoadedStep = -1; // the step in the instrument: the one a step's end judges
    View m_view;
};
