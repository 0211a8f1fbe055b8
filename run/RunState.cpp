/*
 * Answers two questions about a run from fixed tables: whether a state takes an input, and whether
 * one state may follow another. The functions depend on their arguments alone and neither hold nor
 * change a state. The two tables are separate, so an accepted input does not say which move comes
 * of it.
 */
#include "run/RunState.h"

#include <initializer_list>

namespace {

using enum RunState;

bool In(RunState nState, std::initializer_list<RunState> states)
{
    for (RunState nOne : states) {
        if (nOne == nState)
            return true;
    }
    return false;
}

} // namespace

bool RunStates::Accepts(RunState nState, RunInput nInput)
{
    switch (nInput) {
    case RunInput::Start:
        return In(nState, {Idle, Running, Paused});
    case RunInput::Stop:
    case RunInput::Escape:
        return In(nState, {Running, Paused});
    case RunInput::SelectRow:
    case RunInput::LineOn:
        return nState == Idle;
    case RunInput::JudgeStep:
        return In(nState, {Idle, Paused, Ended});
    case RunInput::Results:
        return In(nState, {Idle, Ended});
    case RunInput::LineOff:
    case RunInput::Quit:
        return nState != Halted;
    case RunInput::StepEnd:
    case RunInput::Error:
    case RunInput::LinkLost:
        return In(nState, {Running, Paused, Stopping});
    }
    // The switch has no default label, so a compiler can warn about an input added to the enum but
    // not here; such a value is refused.
    return false;
}

bool RunStates::CanMove(RunState nFrom, RunState nTo)
{
    // Tested before the rule below, so Halted is final: even Halted to Halted is refused.
    if (nFrom == Halted)
        return false;
    if (nTo == Halted)
        return true;
    switch (nFrom) {
    case Idle:
        return In(nTo, {Idle, SwitchingLine, Starting});
    case SwitchingLine:
    case Completing:
    case Ended:
        return nTo == Idle;
    case Starting:
        return In(nTo, {Idle, Running, Ended});
    case Running:
    case Paused:
        return In(nTo, {Running, Paused, Stopping, Completing, Ended});
    // A stopped run reaches Idle only by way of Ended: Stopping to Idle is false, Ended to Idle
    // true.
    case Stopping:
        return nTo == Ended;
    case Halted:
        break;
    }
    return false;
}

QString RunStates::Name(RunState nState)
{
    // Indexed by the enumerator's value, unchecked: the order must stay that of RunState.
    static const char* const kNames[] = {"idle",    "switching line", "starting", "running", "paused",
                                         "stopping", "completing",    "ended",    "halted"};
    return QLatin1String(kNames[int(nState)]);
}

QString RunStates::Name(RunInput nInput)
{
    static const char* const kNames[] = {"START", "STOP",     "Esc",      "row click", "judge step", "results",
                                         "LINE ON", "LINE OFF", "step end", "error",     "link lost",  "quit"};
    return QLatin1String(kNames[int(nInput)]);
}
