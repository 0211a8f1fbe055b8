// Runs on the virtual clock: scripts where two things meet, each once a
// fault of the run, and a fixed set of seeds explored; every rule of the run
// is checked after every event.
#include "records/RunRecord.h"
#include "run/sim/RunWorld.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* szName;
    const char* szScript;
};

// Each replays what once broke a rule.
const Case kCases[] = {
    // A monitor pauses the run just after the instrument ended the step,
    // before the next poll saw it: the pause must not start the step again.
    {"PauseJustAfterTheStepEnded", "steps=2 seconds=1 criterion=none monitors=pause choices=1 | 1130 eut-fail 0"},
    {"PauseJustAfterTheLastStepEnded", "steps=1 seconds=1 criterion=B monitors=pause choices=2 | 1100 eut-fail 0"},
    // SIGTERM while the next step is being loaded.
    {"SignalInTheChangeOver", "steps=3 seconds=1 criterion=none monitors=none choices=1 | 1554 signal"},
    {"StopInTheChangeOver", "steps=3 seconds=1 criterion=none monitors=none choices=1 | 1554 line-off"},
    // The second step cannot be loaded, or the instrument falls silent while it is.
    {"NextStepNotLoaded", "steps=2 seconds=1 criterion=none monitors=none choices=0 | 500 refuse-load"},
    {"SilentInTheChangeOver", "steps=2 seconds=1 criterion=none monitors=none choices=1 | 1555 silent"},
    // The link is lost and comes back while the step still runs.
    {"LostLinkComesBackRunning", "steps=2 seconds=30 criterion=none monitors=none choices=0 | 1000 silent | 3000 answer"},
    // The EUT is down before the first step and stays down.
    {"EutDownBeforeTheFirstStep", "steps=3 seconds=1 criterion=B monitors=plain choices=0 | 0 eut-fail 0"},
    // An outage that spans a whole step.
    {"OutageSpanningAStep", "steps=3 seconds=2 criterion=B monitors=plain choices=0 | 1500 eut-fail 0 | 4500 eut-recover 0"},
    // The wall clock is set back an hour during a step.
    {"WallClockSetBack", "steps=2 seconds=3 criterion=none monitors=none choices=0 | 1500 wall-step -3600000"},
    // The operator pauses and resumes across a step's end, then declines nothing.
    {"PauseAndResumeNearTheEnd", "steps=2 seconds=1 criterion=none monitors=none choices=5 | 1120 start | 1400 start"},
};

class RunSimulation : public testing::TestWithParam<Case>
{
};

TEST_P(RunSimulation, KeepsEveryRule)
{
    QString strError;
    const std::optional<RunScript> script = RunScript::Parse(QString::fromLatin1(GetParam().szScript), strError);
    ASSERT_TRUE(script) << strError.toStdString();
    RunWorld world(*script);
    const QString strBroken = world.Play();
    EXPECT_TRUE(strBroken.isEmpty()) << strBroken.toStdString() << "\n" << world.Transcript().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Scripts, RunSimulation, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.szName; });

// A fixed set of seeds, so the suite explores the same interleavings every time.
TEST(RunExploration, FixedSeedsKeepEveryRule)
{
    for (uint32_t nSeed = 1; nSeed <= 300; ++nSeed) {
        const RunScript script = RunScript::Random(nSeed);
        RunWorld world(script);
        const QString strBroken = world.Play();
        ASSERT_TRUE(strBroken.isEmpty()) << "seed " << nSeed << ": " << strBroken.toStdString() << "\n"
                                         << script.Text().toStdString();
    }
}

TEST(RunScriptText, ReadsBackWhatItWrote)
{
    for (uint32_t nSeed = 1; nSeed <= 50; ++nSeed) {
        const RunScript script = RunScript::Random(nSeed);
        QString strError;
        EXPECT_EQ(RunScript::Parse(script.Text(), strError), script) << script.Text().toStdString();
    }
    QString strError;
    EXPECT_FALSE(RunScript::Parse("steps=2 | 100 jump", strError));
    EXPECT_EQ(strError, "not an action: 100 jump");
}

// On a run that completes, the record and the instrument tell the same steps.
TEST(RunSimulationWorld, ACompletedRunStartsEachStepOnce)
{
    QString strError;
    RunWorld world(*RunScript::Parse("steps=3 seconds=1 criterion=A monitors=none choices=0", strError));
    EXPECT_EQ(world.Play(), "");
    EXPECT_EQ(world.Record().LastOutcome(), "completed");
    EXPECT_EQ(world.Transcript().count(" CA"), int(world.Record().Notes().size()));
}

} // namespace
