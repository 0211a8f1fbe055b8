#pragma once

#include <QString>
#include <functional>

class CRunSequencer;
class RunRecord;
class LinkThread;

// Keeps the instrument from running on when the program goes away in the
// middle of a run (its window closed, SIGTERM or SIGINT, the display lost):
// every run that has a guard is stopped ("CB", waited for on the link
// thread for a short while when a test was under way) and its journal ends
// with how the run ended and what ended it.
class RunGuard
{
public:
    static constexpr int kStopWaitMs = 3000;
    static constexpr char kCauseDisplayLost[] = "display lost";

    RunGuard(CRunSequencer& sequencer, LinkThread& link, RunRecord& record);
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // Called once the run has been stopped by StopAll, e.g. to close its window.
    void SetOnStopped(std::function<void()> onStopped) { m_onStopped = std::move(onStopped); }

    // Stops this run and ends its journal; strCause is what ended it. Once only.
    void Stop(const QString& strCause);
    // Stops every guarded run, then tells each run's owner.
    static void StopAll(const QString& strCause);
    // The same on the way out of exit(), where no window may be touched and
    // the libraries may be half gone: the runs are stopped, their journals
    // ended with plain system calls, and nobody is told. szCause is plain ASCII.
    static void StopAllAtExit(const char* szCause);

private:
    // Stops the instrument; true when a test was under way.
    bool Halt();

    CRunSequencer& m_sequencer;
    LinkThread& m_link;
    RunRecord& m_record;
    std::function<void()> m_onStopped;
    bool m_bStopped = false;
};
