#pragma once

#include <QString>

// The state of a run, as the run sequencer holds it.
enum class RunState {
    Idle,          // no run: the idle poll watches the instrument
    SwitchingLine, // LINE ON asks and switches
    Starting,      // START: the first step is loaded, "Test starting." asked, and its "CA" sent
    Running,       // a step runs; the run poll watches it
    Paused,        // the running step is paused
    Stopping,      // STOP was sent; the next run poll ends the run
    Completing,    // the last step ended normally; the run is being closed
    Ended,         // the run ended otherwise; waiting for an idle poll to answer
    Halted,        // the program goes away: nothing more is sent
};

// What the operator or the instrument brings to a run.
enum class RunInput {
    Start,     // START: start, pause or resume
    Stop,      // STOP
    Escape,    // Esc, which stands for STOP
    SelectRow, // a row chosen as the step to start from
    JudgeStep, // the judgement of one step opened
    Results,   // the result choice, Set All, Del.All, Create Report
    LineOn,
    LineOff,
    StepEnd,   // the instrument ended the loaded step normally
    Error,     // the instrument reports an error
    LinkLost,  // the instrument stopped answering during the run
    Quit,      // the program goes away
};

namespace RunStates {

// Whether a state takes an input; what it refuses changes nothing.
bool Accepts(RunState nState, RunInput nInput);
// Whether a state may follow another.
bool CanMove(RunState nFrom, RunState nTo);

QString Name(RunState nState);
QString Name(RunInput nInput);

} // namespace RunStates
