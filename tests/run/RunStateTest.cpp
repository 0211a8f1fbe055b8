// The run's state against every input, on a scripted instrument: what each
// state takes, what it sends for it, and which state follows. Inputs that
// come while a question or a message of the run is open are given from
// inside it, as a click on the dialog would come.
#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/RunRecord.h"
#include "run/CRunSequencer.h"
#include "run/RunOperator.h"
#include "link/LinkThread.h"
#include "run/sim/RunUntil.h"
#include "support/FakeInstrument.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>

namespace {

using enum RunState;
using enum RunInput;

// Answers OK, except "Test starting." and the line's question while an
// input waits to be given inside them; gives it when the text comes.
class HookedOperator : public RunOperator
{
public:
    // Holds one text and one action at a time. A second call replaces both, so each row of the
    // table can set its own hook on the operator the rows share.
    void At(const QString& strText, std::function<void()> act)
    {
        m_strText = strText;
        m_act = std::move(act);
    }
    bool Fired() const { return !m_act; }

    // The question that carries the waiting action is answered Cancel once the action has run; any
    // other question gets OK. An input given inside the line's question is therefore followed by a
    // refusal of that question.
    bool Confirm(const QString& strText) override { return !Fire(strText); }
    // A message has no answer, so the result of Fire is dropped. The action still runs before Tell
    // returns, while the sequencer is inside its own call.
    void Tell(const QString& strText) override { Fire(strText); }

private:
    // Returns true just when the action ran. A text that differs leaves the action waiting, so a
    // run on its way to kCompleted passes kStarting without setting it off.
    bool Fire(const QString& strText)
    {
        if (!m_act || strText != m_strText)
            return false;
        // The action is taken out before it runs: it may let the clock run and bring more texts
        // through this operator, and a hook still set could fire twice. The member is cleared by
        // hand because a moved-from std::function has an unspecified value.
        std::function<void()> act = std::move(m_act);
        m_act = nullptr;
        act();
        return true;
    }

    QString m_strText;
    std::function<void()> m_act;
};

// What one input did. Apply fills it, and the table uses the same type for what is expected, so
// the test can compare the two field by field.
struct Outcome {
    bool bAccepted = false; // for a row click: the step moved; for judging: the state takes it
    QStringList sent;       // commands, polls left out
    QStringList states;     // the states the run went through, in order
};

// One test walks the whole table on this fixture. Open makes a new instrument, record and
// sequencer for each row, while the clock, the link, the operator and the document are carried
// over.
class RunStateTest : public testing::Test
{
protected:
    void Open(int nSteps)
    {
        // The order matters: the sequencer goes first because it works on the instrument and
        // record replaced below, and the jobs still on the link are run while the old instrument
        // exists.
        sequencer.reset();
        DrainLink();
        pInstrument = std::make_unique<FakeInstrument>();
        doc.OnNewDocument(1, 0);
        // The sweep's end follows from the number of steps: 500 + 10 * 2 = 520 for three steps,
        // and 500, equal to the values before it, for one.
        doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 500 + 10 * (nSteps - 1), 10, {}, {}};
        doc.MakeExecList();
        // Apply chooses the row to click from the current step, so each row of the table begins at
        // step 0.
        doc.m_nCurrentStep = 0;
        record = std::make_unique<RunRecord>(doc, header);
        sequencer = std::make_unique<CRunSequencer>(doc, *record, *pInstrument, link, user,
                                                    CRunSequencer::Timing{5, 5, 20, &clock});
        sequencer->Open();
        // Inputs for Idle are given straight after Open, so it waits until the view offers START.
        ASSERT_TRUE(WaitFor([this] { return sequencer->GetView().bStartEnabled; }));
    }

    // Every job posted to the link so far has run; no event is processed meanwhile.
    void DrainLink()
    {
        while (link.RunNextJob()) {
        }
    }

    // On the virtual clock: what the program does until done() holds, for nLimitMs at most.
    bool WaitFor(const std::function<bool()>& done, qint64 nLimitMs = 5000)
    {
        return RunUntil(clock, link, done, nLimitMs);
    }

    // nStates: how many states the input is expected to lead through, so
    // the instrument's reports are given the time they need.
    Outcome Apply(RunInput nInput, qsizetype nStates)
    {
        QStringList states;
        // No context object is given, so the lambda runs directly inside the signal's emission and
        // the states are noted in the order they are entered.
        const QMetaObject::Connection watch = QObject::connect(
            sequencer.get(), &CRunSequencer::StateChanged,
            [&states](RunState, RunState nTo) { states << RunStates::Name(nTo); });
        // Commands sent on the way into the state are dropped, so the log read below holds what
        // came after the input.
        pInstrument->ClearCommands();
        const int nStep = doc.m_nCurrentStep;
        // Asked before the input is given, because the input itself may change the state that
        // answers.
        bool bAccepted = sequencer->Accepts(nInput);
        switch (nInput) {
        case Start: sequencer->OnStart(); break;
        case Stop: sequencer->OnStop(); break;
        case Escape: sequencer->OnEscape(); break;
        case SelectRow:
            // The row clicked differs from the current one, since a click on the current row could
            // not show whether the step moved. From step 0 it clicks 2, from step 2 it clicks 1.
            sequencer->SelectStep(nStep == 2 ? 1 : 2);
            // For a row click the effect counts, not the answer of Accepts, which is overwritten
            // here.
            bAccepted = doc.m_nCurrentStep != nStep;
            break;
        // Nothing is called for these two. The answer of Accepts is the whole result, and the row
        // expects no command and no new state.
        case JudgeStep: case Results: break;
        case LineOn: sequencer->OnLineOn(); break;
        case LineOff: sequencer->OnLineOff(); break;
        // This input and the two below change the fake instrument, not the sequencer, which learns
        // of them when it next talks to the instrument.
        case StepEnd: pInstrument->ScriptStatus({Instrument::STATUS_ENDED}); break;
        case Error: pInstrument->RaiseError(1); break;
        case LinkLost: pInstrument->SetSilent(true); break;
        case Quit: sequencer->Halt(); break;
        }
        // Reports of the instrument need time on the clock to be noticed. The other inputs are
        // direct calls, for which draining the link is enough.
        const bool bFromInstrument = nInput == StepEnd || nInput == Error || nInput == LinkLost;
        // With no state change expected there is nothing to wait for, so a fixed 100 ms of virtual
        // time passes and any state entered in it shows up as a difference. Otherwise the wait
        // ends as soon as the expected number of states has been seen, or at WaitFor's limit.
        if (bFromInstrument && nStates == 0)
            WaitFor([] { return false; }, 100); // a few polls: nothing may come of it
        else if (bFromInstrument)
            (void)WaitFor([&] { return states.size() >= nStates; });
        // Commands the input posted reach the instrument here, before its log is read.
        DrainLink();
        // The lambda refers to the local list. The run may go on after this returns, as when the
        // input was given inside a message, and a later change of state would write to a list that
        // is gone.
        QObject::disconnect(watch);
        QStringList sent = pInstrument->Commands();
        // How many status and timer polls fall into the time waited depends on timing, not on the
        // rule under test.
        sent.removeIf([](const QString& c) { return c == "QB" || c == "QF"; });
        // For the instrument's own reports the list is left empty whatever was sent, which is why
        // those rows expect {}.
        return {bAccepted, bFromInstrument ? QStringList() : sent, states};
    }

    bool WaitForState(RunState nState)
    {
        return WaitFor([&] { return sequencer->GetState() == nState; });
    }

    // Brings the run into nState and gives the input there.
    std::optional<Outcome> InStateApply(RunState nState, RunInput nInput, qsizetype nStates)
    {
        // Stays empty until the input has been given, so it also tells whether a hook has fired.
        std::optional<Outcome> outcome;
        auto apply = [&] { outcome = Apply(nInput, nStates); };
        // Completing needs a run that ends by itself, so it gets a single step that is over after
        // 2 polls. The other states get three steps with a poll count so high that no step ends
        // before the input comes.
        Open(nState == Completing ? 1 : 3);
        pInstrument->SetStepPolls(nState == Completing ? 2 : 1000000);
        switch (nState) {
        case Idle:
            apply();
            break;
        case SwitchingLine:
            // The hook is set before the call because the question is asked from inside it. The
            // input then arrives while OnLineOn is still waiting for its answer.
            user.At(CRunSequencer::kLineOnQuestion, apply);
            sequencer->OnLineOn();
            break;
        case Starting:
            user.At(CRunSequencer::kStarting, apply);
            sequencer->OnStart();
            break;
        case Completing:
            // The message comes only when the step is over, so the input is given during the wait
            // at the end of this method.
            user.At(CRunSequencer::kCompleted, apply);
            sequencer->OnStart();
            break;
        case Running:
        case Paused:
        case Stopping:
            sequencer->OnStart();
            // Being in Running is not enough: the input waits until the view offers STOP too.
            if (!WaitForState(Running) || !WaitFor([this] { return sequencer->GetView().bStopEnabled; }))
                return std::nullopt;
            // START on a running step pauses it, so the same call that began the run leads to
            // Paused.
            if (nState == Paused) {
                sequencer->OnStart();
                if (!WaitForState(Paused))
                    return std::nullopt;
            }
            // The drain sends the stop's own "CB" before Apply clears the log, so it is not
            // counted for the input. It processes no event, so the run is still in Stopping when
            // the input comes.
            if (nState == Stopping) {
                sequencer->OnStop();
                DrainLink();
            }
            apply();
            break;
        case Ended:
            sequencer->OnStart();
            if (!WaitFor([this] { return sequencer->GetView().bStopEnabled; }))
                return std::nullopt;
            // Set after the run has begun and before the stop, so that the input is given from
            // inside the message that tells of the stop.
            user.At(CRunSequencer::kStopped, apply);
            sequencer->OnStop();
            break;
        case Halted:
            // Halt sends a "CB" of its own. It is drained first, so that the row can expect an
            // input to a halted run to send nothing.
            sequencer->Halt();
            DrainLink();
            apply();
            break;
        }
        // Hooks that wait for a later message fire in here. If the text does not come in time, the
        // caller gets nullopt instead of an outcome.
        if (!WaitFor([&] { return outcome.has_value(); }))
            return std::nullopt;
        return outcome;
    }

    // Same order as in Open: jobs left on the link run while the instrument still exists, but
    // after the sequencer is gone.
    void TearDown() override
    {
        sequencer.reset();
        DrainLink();
    }

    VirtualClock clock;
    // Jobs run when the test steps the link, not on their own, so the moment a command reaches the
    // instrument is under the test's control.
    LinkThread link{LinkThread::Mode::Stepped};
    std::unique_ptr<FakeInstrument> pInstrument;
    HookedOperator user;
    CKestrixDoc doc;
    CTestProperty header;
    std::unique_ptr<RunRecord> record;
    // Declared last and so destroyed first, ahead of the clock, link, instrument, document and
    // record it was built with.
    std::unique_ptr<CRunSequencer> sequencer;
};

const QStringList kNothing;
// Lists are compared in order, so "CB" has to come before "CD". In the table LINE OFF sends this
// pair in each state but Halted and leaves the state as it is.
const QStringList kLineOff{"CB", "CD"};
// STOP, Esc and Quit share this command; the state that follows tells them apart.
const QStringList kStop{"CB"};

// For StepEnd, Error and LinkLost the bAccepted given in the table is not compared; their effect
// shows in the states.
struct Row {
    RunState nState;
    RunInput nInput;
    Outcome expected;
};

// The states entered on the way from one to the other; none when it stays.
QStringList Path(RunState nFrom, RunState nTo)
{
    return nFrom == nTo ? QStringList() : QStringList{RunStates::Name(nTo)};
}

// For inputs that lead through more than one state: Path({Ended, Idle}) expects both, in that
// order. The braces choose this overload; two plain arguments mean from and to.
QStringList Path(std::initializer_list<RunState> states)
{
    QStringList names;
    for (RunState nState : states)
        names << RunStates::Name(nState);
    return names;
}

// The run's rules as a table. Inputs a state refuses send nothing and leave
// it as it is; the instrument's reports count only while a run is watched,
// and an instrument that answers after the run's end brings it back to idle.
const Row kRows[] = {
    {Idle, Start, {true, {"QT"}, Path(Idle, Starting)}},
    {Idle, Stop, {false, kNothing, Path(Idle, Idle)}},
    {Idle, Escape, {false, kNothing, Path(Idle, Idle)}},
    {Idle, SelectRow, {true, kNothing, Path(Idle, Idle)}},
    {Idle, JudgeStep, {true, kNothing, Path(Idle, Idle)}},
    {Idle, Results, {true, kNothing, Path(Idle, Idle)}},
    {Idle, LineOn, {true, kNothing, Path(Idle, SwitchingLine)}},
    {Idle, LineOff, {true, kLineOff, Path(Idle, Idle)}},
    {Idle, StepEnd, {false, {}, Path(Idle, Idle)}},
    {Idle, Error, {false, {}, Path(Idle, Idle)}},
    {Idle, LinkLost, {false, {}, Path(Idle, Idle)}},
    {Idle, Quit, {true, kStop, Path(Idle, Halted)}},

    {SwitchingLine, Start, {false, kNothing, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, Stop, {false, kNothing, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, Escape, {false, kNothing, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, SelectRow, {false, kNothing, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, JudgeStep, {false, kNothing, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, Results, {false, kNothing, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, LineOn, {false, kNothing, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, LineOff, {true, kLineOff, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, StepEnd, {false, {}, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, Error, {false, {}, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, LinkLost, {false, {}, Path(SwitchingLine, SwitchingLine)}},
    {SwitchingLine, Quit, {true, kStop, Path(SwitchingLine, Halted)}},

    {Starting, Start, {false, kNothing, Path(Starting, Starting)}},
    {Starting, Stop, {false, kNothing, Path(Starting, Starting)}},
    {Starting, Escape, {false, kNothing, Path(Starting, Starting)}},
    {Starting, SelectRow, {false, kNothing, Path(Starting, Starting)}},
    {Starting, JudgeStep, {false, kNothing, Path(Starting, Starting)}},
    {Starting, Results, {false, kNothing, Path(Starting, Starting)}},
    {Starting, LineOn, {false, kNothing, Path(Starting, Starting)}},
    {Starting, LineOff, {true, kLineOff, Path(Starting, Starting)}},
    {Starting, StepEnd, {false, {}, Path(Starting, Starting)}},
    {Starting, Error, {false, {}, Path(Starting, Starting)}},
    {Starting, LinkLost, {false, {}, Path(Starting, Starting)}},
    {Starting, Quit, {true, kStop, Path(Starting, Halted)}},

    {Running, Start, {true, {"CA"}, Path(Running, Running)}},
    {Running, Stop, {true, kStop, Path(Running, Stopping)}},
    {Running, Escape, {true, kStop, Path(Running, Stopping)}},
    {Running, SelectRow, {false, kNothing, Path(Running, Running)}},
    {Running, JudgeStep, {false, kNothing, Path(Running, Running)}},
    {Running, Results, {false, kNothing, Path(Running, Running)}},
    {Running, LineOn, {false, kNothing, Path(Running, Running)}},
    {Running, LineOff, {true, kLineOff, Path(Running, Running)}},
    {Running, StepEnd, {true, {}, Path(Running, Running)}}, // the next step runs
    {Running, Error, {true, {}, Path({Ended, Idle})}},
    {Running, LinkLost, {true, {}, Path(Running, Ended)}},
    {Running, Quit, {true, kStop, Path(Running, Halted)}},

    {Paused, Start, {true, {"CA"}, Path(Paused, Paused)}},
    {Paused, Stop, {true, kStop, Path(Paused, Stopping)}},
    {Paused, Escape, {true, kStop, Path(Paused, Stopping)}},
    {Paused, SelectRow, {false, kNothing, Path(Paused, Paused)}},
    {Paused, JudgeStep, {true, kNothing, Path(Paused, Paused)}},
    {Paused, Results, {false, kNothing, Path(Paused, Paused)}},
    {Paused, LineOn, {false, kNothing, Path(Paused, Paused)}},
    {Paused, LineOff, {true, kLineOff, Path(Paused, Paused)}},
    {Paused, StepEnd, {true, {}, Path(Paused, Running)}},
    {Paused, Error, {true, {}, Path({Ended, Idle})}},
    {Paused, LinkLost, {true, {}, Path(Paused, Ended)}},
    {Paused, Quit, {true, kStop, Path(Paused, Halted)}},

    {Stopping, Start, {false, kNothing, Path(Stopping, Stopping)}},
    {Stopping, Stop, {false, kNothing, Path(Stopping, Stopping)}},
    {Stopping, Escape, {false, kNothing, Path(Stopping, Stopping)}},
    {Stopping, SelectRow, {false, kNothing, Path(Stopping, Stopping)}},
    {Stopping, JudgeStep, {false, kNothing, Path(Stopping, Stopping)}},
    {Stopping, Results, {false, kNothing, Path(Stopping, Stopping)}},
    {Stopping, LineOn, {false, kNothing, Path(Stopping, Stopping)}},
    {Stopping, LineOff, {true, kLineOff, Path(Stopping, Stopping)}},
    {Stopping, StepEnd, {true, {}, Path({Ended, Idle})}}, // stopped all the same
    {Stopping, Error, {true, {}, Path({Ended, Idle})}},
    {Stopping, LinkLost, {true, {}, Path(Stopping, Ended)}},
    {Stopping, Quit, {true, kStop, Path(Stopping, Halted)}},

    {Completing, Start, {false, kNothing, Path(Completing, Completing)}},
    {Completing, Stop, {false, kNothing, Path(Completing, Completing)}},
    {Completing, Escape, {false, kNothing, Path(Completing, Completing)}},
    {Completing, SelectRow, {false, kNothing, Path(Completing, Completing)}},
    {Completing, JudgeStep, {false, kNothing, Path(Completing, Completing)}},
    {Completing, Results, {false, kNothing, Path(Completing, Completing)}},
    {Completing, LineOn, {false, kNothing, Path(Completing, Completing)}},
    {Completing, LineOff, {true, kLineOff, Path(Completing, Completing)}},
    {Completing, StepEnd, {false, {}, Path(Completing, Completing)}},
    {Completing, Error, {false, {}, Path(Completing, Completing)}},
    {Completing, LinkLost, {false, {}, Path(Completing, Completing)}},
    {Completing, Quit, {true, kStop, Path(Completing, Halted)}},

    {Ended, Start, {false, kNothing, Path(Ended, Ended)}},
    {Ended, Stop, {false, kNothing, Path(Ended, Ended)}},
    {Ended, Escape, {false, kNothing, Path(Ended, Ended)}},
    {Ended, SelectRow, {false, kNothing, Path(Ended, Ended)}},
    {Ended, JudgeStep, {true, kNothing, Path(Ended, Ended)}},
    {Ended, Results, {true, kNothing, Path(Ended, Ended)}},
    {Ended, LineOn, {false, kNothing, Path(Ended, Ended)}},
    {Ended, LineOff, {true, kLineOff, Path(Ended, Ended)}},
    {Ended, StepEnd, {false, {}, Path(Ended, Ended)}},
    {Ended, Error, {false, {}, Path(Ended, Ended)}},
    {Ended, LinkLost, {false, {}, Path(Ended, Ended)}},
    {Ended, Quit, {true, kStop, Path(Ended, Halted)}},

    {Halted, Start, {false, kNothing, Path(Halted, Halted)}},
    {Halted, Stop, {false, kNothing, Path(Halted, Halted)}},
    {Halted, Escape, {false, kNothing, Path(Halted, Halted)}},
    {Halted, SelectRow, {false, kNothing, Path(Halted, Halted)}},
    {Halted, JudgeStep, {false, kNothing, Path(Halted, Halted)}},
    {Halted, Results, {false, kNothing, Path(Halted, Halted)}},
    {Halted, LineOn, {false, kNothing, Path(Halted, Halted)}},
    {Halted, LineOff, {false, kNothing, Path(Halted, Halted)}},
    {Halted, StepEnd, {false, {}, Path(Halted, Halted)}},
    {Halted, Error, {false, {}, Path(Halted, Halted)}},
    {Halted, LinkLost, {false, {}, Path(Halted, Halted)}},
    {Halted, Quit, {false, kNothing, Path(Halted, Halted)}},
};

// Nine states by twelve inputs make 108 rows, each on a freshly opened run.
TEST_F(RunStateTest, EveryStateAgainstEveryInput)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE((RunStates::Name(row.nState) + " / " + RunStates::Name(row.nInput)).toStdString());
        // The number of states expected tells Apply how long to wait for an instrument's report.
        const std::optional<Outcome> outcome = InStateApply(row.nState, row.nInput, row.expected.states.size());
        // Ends the test at the first state not reached, since the comparisons below read the
        // outcome.
        ASSERT_TRUE(outcome) << "the state was not reached";
        // The instrument's reports are not requests the program may refuse, so there is no
        // acceptance to compare.
        const bool bAsked = row.nInput != StepEnd && row.nInput != Error && row.nInput != LinkLost;
        if (bAsked) {
            EXPECT_EQ(outcome->bAccepted, row.expected.bAccepted);
        }
        EXPECT_EQ(outcome->sent, row.expected.sent);
        EXPECT_EQ(outcome->states, row.expected.states);
    }
}

} // namespace
