// The run sequencer against a scripted instrument: what goes on the wire,
// what the operator is told, the judgements and what the dialog shows.
#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "records/CTestProperty.h"
#include "run/CRunSequencer.h"
#include "link/LinkThread.h"
#include "run/sim/RunUntil.h"
#include "support/FakeInstrument.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperator.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using View = CRunSequencer::View;

// Drives a CRunSequencer against a fake instrument and a scripted operator, on a virtual clock
// that moves while a test waits. Open() builds the step list, the record and the sequencer; a test
// then presses keys, waits for a view state or an end of run, and compares the commands sent, the
// messages shown and the results. The fixture's instrument, operator and list of ends outlive each
// sequencer. A test that opens several in a loop must therefore clear them itself, or one case's
// leftovers count in the next.
class RunSequencerTest : public testing::Test
{
protected:
    // nSteps steps of 500 V, 510 V, ... with the given test time each.
    void Open(int nSteps, int nCurrent = 0, int32_t lTestTime = 60)
    {
        // The old sequencer refers to the record replaced below and to the document changed here,
        // so it has to go first. On the first call there is none and this does nothing but run the
        // link.
        Close();
        doc.OnNewDocument(1, 0);
        doc.m_Setting.m_lTestTime = lTestTime;
        // The sweep's end follows from the count: 8 steps run from 500 V to 570 V in tens.
        doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 500 + 10 * (nSteps - 1), 10, {}, {}};
        // For no steps the sweep would end at 490 V, below its start; the zero here is what leaves
        // the list empty.
        if (nSteps == 0)
            doc.m_Setting.m_ulPola = 0;
        doc.MakeExecList();
        doc.m_nCurrentStep = nCurrent;
        record = std::make_unique<RunRecord>(doc, header);
        // The second number is the poll interval, the one that
        // EveryStepsFirstPollComesAPollsTimeAfterItsStart replaces by its own.
        sequencer = std::make_unique<CRunSequencer>(doc, *record, instrument, link, user,
                                                    CRunSequencer::Timing{5, 5, 20, &clock});
        // Connected before Open(), so no end can be missed. The connection goes with the
        // sequencer, so each new one needs its own.
        QObject::connect(sequencer.get(), &CRunSequencer::RunEnded,
                         [this](CRunSequencer::RunEnd nHow) { ends.push_back(nHow); });
        sequencer->Open();
    }

    // Ends the sequencer (which stops the instrument) and waits until its stop went out.
    void Close()
    {
        sequencer.reset();
        // The link does its exchanges in order, so once this empty one is done the stop queued by
        // the destructor is done too.
        link.Run([] { return true; });
    }

    const View& view() const { return sequencer->GetView(); }

    // On the virtual clock: what the program does until done() holds.
    bool WaitFor(const std::function<bool()>& done) { return RunUntil(clock, link, done); }
    bool WaitForIdle()
    {
        // The state alone is not enough: with an instrument that does not answer, the sequencer
        // runs nothing and START is still disabled. Both together mean that an idle poll was
        // answered.
        return WaitFor([this] { return sequencer->GetState() == RunState::Idle && view().bStartEnabled; });
    }
    bool WaitForRunning()
    {
        // A paused run shows the play icon, so STOP being enabled does not by itself tell a
        // running step from a paused one.
        return WaitFor([this] { return view().bStopEnabled && !view().bPlayIcon; });
    }
    bool WaitForEnd() { return WaitFor([this] { return !ends.empty(); }); }

    // The commands sent once every exchange queued so far is done, polls ("QB", "QF") left out.
    QStringList Sent()
    {
        link.Run([] { return true; });
        // Reading does not empty the instrument's list. A second call gives the earlier commands
        // again unless ClearCommands() came between.
        QStringList commands = instrument.Commands();
        commands.removeIf([](const QString& c) { return c == "QB" || c == "QF"; });
        return commands;
    }

    // What loading a step sends.
    QStringList Load(int nIndex) const
    {
        // "QA" opens a load and the step's own commands follow, so tests can compare a whole load
        // without spelling out its parameters.
        return QStringList("QA") + CDiduzovIntl::StepCommands(doc.m_listExecData[size_t(nIndex)]);
    }

    QStringList Results() const
    {
        // One text per step in list order: "PASS" for a step that ended normally, "------" for one
        // not judged.
        QStringList results;
        for (const CExecData& step : doc.m_listExecData)
            results << step.GetItemText(ITEM_RESULT);
        return results;
    }

    // Members are destroyed in reverse order, so the sequencer goes before the record, document,
    // operator, link and instrument it refers to. Keep it declared after them.
    FakeInstrument instrument;
    VirtualClock clock;
    LinkThread link{LinkThread::Mode::Stepped};
    ScriptedOperator user;
    CKestrixDoc doc;
    CTestProperty header;
    std::unique_ptr<RunRecord> record;
    std::unique_ptr<CRunSequencer> sequencer;
    std::vector<CRunSequencer::RunEnd> ends;
};

TEST_F(RunSequencerTest, ARunFromStepFiveOfEightRunsTheRestAndStartsOverAtStepOne)
{
    // The current step is an index from 0, so 4 is step five.
    Open(8, 4);
    ASSERT_TRUE(WaitForIdle());
    instrument.ClearCommands();
    sequencer->OnStart();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(WaitForIdle());
    // One end for the whole run, not one for each step.
    EXPECT_EQ(ends, std::vector({CRunSequencer::RunEnd::Completed}));
    EXPECT_EQ(user.said, QStringList({"Test starting.", "Test has been completed."}));
    // "QT" and "PN" open the run once. Each step is then "CB", its load and "CA", so four steps
    // give four starts. Nothing follows the last "CA", because a step that ended by itself needs
    // no stop.
    EXPECT_EQ(Sent(), QStringList({"QT", "PN", "CB"}) + Load(4) + QStringList({"CA", "CB"}) + Load(5)
                          + QStringList({"CA", "CB"}) + Load(6) + QStringList({"CA", "CB"}) + Load(7)
                          + QStringList({"CA"}));
    EXPECT_EQ(Results(), QStringList({"------", "------", "------", "------", "PASS", "PASS", "PASS", "PASS"}));
    // After the last step the list goes back to its first, so the next START runs all 8 steps.
    EXPECT_EQ(doc.m_nCurrentStep, 0);
    EXPECT_EQ(view().strStepNumber, "1");
    EXPECT_TRUE(record->ResultsExist());
    // The whole run again: 8 steps of a minute.
    EXPECT_TRUE(WaitFor([this] { return view().remainingTime == CRunSequencer::TimeTexts{"0", " 8", " 0"}; }));
}

TEST_F(RunSequencerTest, ASingleStepRunEndsAfterItsFirstNormalEnd)
{
    Open(1);
    sequencer->OnStart();
    ASSERT_TRUE(WaitForEnd());
    // The last step is also the first here: no second load and no "CB" may follow its "CA".
    EXPECT_EQ(Sent(), QStringList({"QT", "PN", "CB"}) + Load(0) + QStringList({"CA"}));
    EXPECT_EQ(Results(), QStringList({"PASS"}));
}

TEST_F(RunSequencerTest, StartTwicePausesAndResumes)
{
    Open(2);
    // Far more polls than the test makes, so the step cannot end by itself while START is pressed
    // again.
    instrument.SetStepPolls(1000000);
    sequencer->OnStart();
    ASSERT_TRUE(WaitForRunning());
    EXPECT_EQ(sequencer->GetState(), RunState::Running);
    EXPECT_FALSE(view().bResultsEnabled);
    EXPECT_FALSE(view().bLineOnEnabled);

    sequencer->OnStart();
    ASSERT_TRUE(WaitFor([this] { return view().bPauseShown; }));
    EXPECT_TRUE(view().bPlayIcon);
    EXPECT_EQ(sequencer->GetState(), RunState::Paused);

    sequencer->OnStart();
    ASSERT_TRUE(WaitFor([this] { return !view().bPauseShown && !view().bPlayIcon; }));
    // Start, pause and resume are all the same command, "CA". Resuming must not load the step
    // again, or it would begin anew.
    EXPECT_EQ(Sent(), QStringList({"QT", "PN", "CB"}) + Load(0) + QStringList({"CA", "CA", "CA"}));
}

// STOP, and Esc acting as STOP, end the run as stopped even when the
// instrument reports the end of the step at that moment.
TEST_F(RunSequencerTest, StopAndEscapeStopTheRunWhateverTheEndFlag)
{
    const struct {
        const char* name;
        bool bEscape;
        bool bEndFlag;
    } cases[] = {
        {"STOP", false, false},
        {"STOP with the end flag", false, true},
        {"Esc", true, false},
        {"Esc with the end flag", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends of the case before would satisfy WaitForEnd() at once.
        ends.clear();
        user.said.clear();
        Open(3);
        instrument.SetStepPolls(1000000);
        sequencer->OnStart();
        ASSERT_TRUE(WaitForRunning());
        instrument.ClearCommands();
        // Scripts the next status answer, so that the end of the step is reported just as the key
        // is handled.
        if (c.bEndFlag)
            instrument.ScriptStatus({Instrument::STATUS_ENDED});
        c.bEscape ? sequencer->OnEscape() : sequencer->OnStop();
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(ends, std::vector({CRunSequencer::RunEnd::Stopped}));
        EXPECT_EQ(user.said, QStringList({"Test starting.", "Test is stopped."}));
        EXPECT_EQ(Sent(), QStringList({"CB"}));
        // The end flag must not turn the stopped step into a PASS.
        EXPECT_EQ(Results(), QStringList({"------", "------", "------"}));
        // Checked before the clock moves on: both buttons stay disabled from the end of the run
        // until an idle poll is answered.
        EXPECT_FALSE(view().bStopEnabled);
        EXPECT_FALSE(view().bStartEnabled);
        EXPECT_TRUE(WaitForIdle());
    }
}

TEST_F(RunSequencerTest, EscapeWhileIdleSendsNothing)
{
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    sequencer->OnEscape();
    EXPECT_EQ(Sent(), QStringList());
}

TEST_F(RunSequencerTest, AnInstrumentErrorIsShownThenReset)
{
    // With code 1 the text is shown and "PN" follows the "QQ" that asked for it. With the error
    // flag alone there is no text, so nothing is said and "QQ" stands alone.
    const struct {
        const char* name;
        int nCode;
        QStringList said;
        QStringList sent;
    } cases[] = {
        {"with a text", 1, {"Test starting.", "EMERGENCY STOP\nCheck safety."}, {"QQ", "PN"}},
        {"without a text", 0, {"Test starting."}, {"QQ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        user.said.clear();
        Open(2);
        instrument.SetStepPolls(1000000);
        sequencer->OnStart();
        ASSERT_TRUE(WaitForRunning());
        instrument.ClearCommands();
        if (c.nCode != 0)
            instrument.RaiseError(c.nCode);
        else
            instrument.ScriptStatus({Instrument::STATUS_ERROR});
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(ends, std::vector({CRunSequencer::RunEnd::InstrumentError}));
        EXPECT_EQ(user.said, c.said);
        EXPECT_EQ(Sent(), c.sent);
        // The sequencer goes before the instrument is put back in order, so it cannot poll a
        // half-restored one. The next case uses the same instrument.
        Close();
        instrument.ResetError();
        instrument.StopTest();
    }
}

TEST_F(RunSequencerTest, NoAnswerWhileIdleShowsUnconnectedUntilTheInstrumentAnswers)
{
    Open(2);
    QSignalSpy polled(sequencer.get(), &CRunSequencer::IdlePolled);
    // Set before the clock has moved, so even the first idle poll finds no answer, as the last
    // line of this test checks.
    instrument.SetSilent(true);
    ASSERT_TRUE(WaitFor([this] { return view().bUnconnectedShown; }));
    EXPECT_FALSE(view().bStartEnabled || view().bStopEnabled || view().bLineOnEnabled || view().bLineOffEnabled);
    instrument.SetSilent(false);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_FALSE(view().bUnconnectedShown);
    EXPECT_TRUE(user.said.isEmpty());
    // The signal's argument tells whether the poll was answered.
    ASSERT_TRUE(WaitFor([&] { return !polled.isEmpty() && polled.last()[0].toBool(); }));
    EXPECT_FALSE(polled.first()[0].toBool());
}

TEST_F(RunSequencerTest, NoAnswerDuringARunLosesTheRunButKeepsItsJudgements)
{
    Open(3);
    instrument.SetStepPolls(3);
    sequencer->OnStart();
    // Index 1 becomes current once step 1 has ended after its three polls, so the link is lost in
    // step 2 with one judgement already made.
    ASSERT_TRUE(WaitFor([this] { return doc.m_nCurrentStep == 1; }));
    instrument.SetSilent(true);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ends, std::vector({CRunSequencer::RunEnd::CommunicationLost}));
    EXPECT_EQ(user.said.last(),
              "Communication with KESTRIX not available.\nCheck the error shown on the KESTRIX screen.");
    EXPECT_EQ(Results(), QStringList({"PASS", "------", "------"}));
    // Until an idle poll is answered the list keeps its current step.
    sequencer->SelectStep(2);
    EXPECT_EQ(doc.m_nCurrentStep, 1);
    instrument.SetSilent(false);
    // The instrument still runs its step. Left running, it would be taken for a test started while
    // idle and be stopped with a message.
    instrument.StopTest();
    ASSERT_TRUE(WaitForIdle());
    sequencer->SelectStep(2);
    EXPECT_EQ(doc.m_nCurrentStep, 2);
}

TEST_F(RunSequencerTest, AnInstrumentRunningWhileIdleIsStopped)
{
    // With the line off "CD" goes out before the stop; with the line on the stop goes alone and
    // "CD" is left out.
    const struct {
        bool bLineOn;
        QStringList sent;
    } cases[] = {{false, {"CD", "CB"}}, {true, {"CB"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bLineOn ? "line on" : "line off");
        user.said.clear();
        Open(2);
        ASSERT_TRUE(WaitForIdle());
        if (c.bLineOn)
            instrument.LineOn();
        instrument.SetStepPolls(1000000);
        // Cleared after the line was switched, so that what is compared is the sequencer's
        // reaction alone.
        instrument.ClearCommands();
        instrument.StartLocally();
        ASSERT_TRUE(WaitFor([this] { return !user.said.isEmpty(); }));
        EXPECT_EQ(user.said, QStringList({"Error!\nTest interrupted."}));
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_FALSE(instrument.IsRunning());
    }
}

TEST_F(RunSequencerTest, CancelAtTestStartingLeavesTheStepLoadedButIdle)
{
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    instrument.ClearCommands();
    // Holds for one question; those without a scripted answer are confirmed.
    user.Answer(false);
    sequencer->OnStart();
    ASSERT_TRUE(WaitFor([this] { return user.said.size() == 1; }));
    ASSERT_TRUE(WaitForIdle());
    // The question comes after the load, so a cancel leaves out just the "CA".
    EXPECT_EQ(Sent(), QStringList({"QT", "PN", "CB"}) + Load(0));
    EXPECT_TRUE(view().bLineOnEnabled);
    EXPECT_FALSE(record->ResultsExist());
    EXPECT_FALSE(instrument.IsRunning());
}

TEST_F(RunSequencerTest, LineOnAsksFirstAndIsRefusedSilentlyWhenOnOrRunning)
{
    Open(2);
    QSignalSpy ended(sequencer.get(), &CRunSequencer::LineOnEnded);
    ASSERT_TRUE(WaitForIdle());
    instrument.ClearCommands();
    user.Answer(false);
    sequencer->OnLineOn();
    ASSERT_TRUE(WaitFor([this] { return user.said.size() == 1; }));
    EXPECT_EQ(user.said, QStringList({"You are about to turn on the EUT line.\nAre you sure?"}));
    EXPECT_EQ(Sent(), QStringList());
    // The argument tells whether the line is on at the end: false after a refusal, true after
    // switching, and true again below when it was on already.
    ASSERT_EQ(ended.size(), 1);
    EXPECT_FALSE(ended[0][0].toBool());

    sequencer->OnLineOn();
    ASSERT_TRUE(WaitFor([this] { return view().strLineText == "LINE ON"; }));
    EXPECT_EQ(Sent(), QStringList({"PN", "CB", "CC"}));
    ASSERT_EQ(ended.size(), 2);
    EXPECT_TRUE(ended[1][0].toBool());
    EXPECT_FALSE(view().bLineOnEnabled);
    EXPECT_TRUE(view().bLineOffEnabled);
    // The text changes first; the lamp has to be waited for.
    EXPECT_TRUE(WaitFor([this] { return view().bLampLit; }));

    user.said.clear();
    instrument.ClearCommands();
    sequencer->OnLineOn(); // already on
    ASSERT_TRUE(WaitFor([&] { return ended.size() == 3; }));
    EXPECT_TRUE(ended[2][0].toBool());
    EXPECT_TRUE(user.said.isEmpty());
    EXPECT_EQ(Sent(), QStringList());

    sequencer->OnLineOff();
    // The text changes within the call, while the button and the lamp below need the clock to
    // move.
    EXPECT_EQ(view().strLineText, "LINE OFF");
    EXPECT_EQ(Sent(), QStringList({"CB", "CD"}));
    EXPECT_TRUE(WaitFor([this] { return view().bLineOnEnabled && !view().bLampLit; }));
}

TEST_F(RunSequencerTest, StartWithoutAStepSaysSoAndSendsNothing)
{
    // An empty list, and a current step of 5 in a list of two: both leave nothing to start.
    for (const auto& [nSteps, nCurrent] : {std::pair{0, 0}, std::pair{2, 5}}) {
        user.said.clear();
        Open(nSteps, nCurrent);
        ASSERT_TRUE(WaitForIdle());
        instrument.ClearCommands();
        sequencer->OnStart();
        // Said within OnStart() itself, so no wait is needed.
        EXPECT_EQ(user.said, QStringList({"There is no test step to start."}));
        EXPECT_EQ(Sent(), QStringList());
        EXPECT_TRUE(WaitForIdle());
    }
}

TEST_F(RunSequencerTest, ClosingSendsAStop)
{
    Open(2);
    ASSERT_TRUE(WaitForIdle());
    instrument.ClearCommands();
    Close();
    // Sent() needs just the link and the instrument, so it still works with the sequencer gone.
    EXPECT_EQ(Sent(), QStringList({"CB"}));
}

TEST_F(RunSequencerTest, RemainingTime)
{
    Open(4);
    // Four steps of 60 s; nSeconds is what is left of step nIndex, and the steps after it are
    // added. Index 1 with 30 s gives 30 + 2 × 60 = 150. Seconds beyond the step's time count as 0,
    // so 70 at index 1 gives 120. An index past the list counts as the first step: 10 + 3 × 60 =
    // 250.
    const struct {
        int nIndex;
        qint64 nSeconds;
        qint64 nRemaining;
    } cases[] = {
        {0, 60, 240}, {1, 30, 150}, {3, 0, 0}, {3, 61, 0}, {1, 70, 120}, {5, 10, 250},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sequencer->CalcRemainingTime(c.nIndex, c.nSeconds), c.nRemaining) << c.nIndex << " " << c.nSeconds;
    Open(0);
    EXPECT_EQ(sequencer->CalcRemainingTime(0, 0), 0);
}

TEST_F(RunSequencerTest, TimesAtOpeningAndWhenAStepIsSelected)
{
    // 3725 s is 1 h 2 min 5 s. From index 1 three steps are left, 11175 s or 3:06:15.
    Open(4, 1, 3725);
    EXPECT_EQ(view().strStepNumber, "2");
    EXPECT_EQ(view().testTime, (CRunSequencer::TimeTexts{"1", "02", "05"}));
    EXPECT_EQ(view().remainingTime, (CRunSequencer::TimeTexts{"3", "06", "15"})); // 3 × 3725 s
    sequencer->SelectStep(2);
    EXPECT_EQ(doc.m_nCurrentStep, 2);
    EXPECT_EQ(view().strStepNumber, "3");
    // Opening pads with zeros and selecting with spaces, so "02" becomes " 2". Comparisons with
    // TimeTexts must use the padding of the path taken.
    EXPECT_EQ(view().testTime, (CRunSequencer::TimeTexts{"1", " 2", " 5"}));
    EXPECT_EQ(view().remainingTime, (CRunSequencer::TimeTexts{"2", " 4", "10"})); // 2 × 3725 s

    Open(4, 1, 60);
    EXPECT_EQ(view().remainingTime, (CRunSequencer::TimeTexts{"0", "03", "00"}));
    Open(0);
    EXPECT_EQ(view().strStepNumber, "");
    EXPECT_EQ(view().remainingTime, (CRunSequencer::TimeTexts{"0", "00", "00"}));
}

} // namespace

namespace {

// A setting of the other model is refused at START, with the message given
// when such a file is opened, before anything is sent.
TEST_F(RunSequencerTest, ASettingOfAnotherModelIsRefusedAtStart)
{
    Open(2);
    instrument.SetMachineType(17);
    ASSERT_TRUE(WaitForIdle());
    instrument.ClearCommands();
    sequencer->OnStart();
    ASSERT_TRUE(WaitFor([this] { return !user.said.isEmpty(); }));
    EXPECT_EQ(user.said, QStringList({"This data is for a type different from the connected machine."}));
    // The machine type is asked for at START, so the refusal comes on the answer to "QT", ahead of
    // "PN", "CB" and the load.
    EXPECT_EQ(Sent(), QStringList({"QT"}));
    EXPECT_TRUE(WaitForIdle());
    EXPECT_FALSE(record->AnyStarted());
}

// "CA" never follows a load that failed: the instrument would run the
// parameters it had. The run says so and the step stays unjudged.
TEST_F(RunSequencerTest, AStepThatCouldNotBeLoadedIsNeverStarted)
{
    Open(3);
    instrument.RefuseLoading(true);
    sequencer->OnStart();
    ASSERT_TRUE(WaitFor([this] { return !user.said.isEmpty(); }));
    EXPECT_EQ(user.said, QStringList({"Step 1 could not be loaded into the KESTRIX.\nNothing was started."}));
    EXPECT_FALSE(Sent().contains("CA"));
    EXPECT_TRUE(WaitForIdle());

    // The second step of a series.
    user.said.clear();
    // Lets WaitForEnd() below wait for the second run.
    ends.clear();
    instrument.RefuseLoading(false);
    // Long enough to make the instrument refuse while step 1 still runs, short enough for that
    // step to end by itself.
    instrument.SetStepPolls(20);
    sequencer->OnStart();
    ASSERT_TRUE(WaitForRunning());
    instrument.RefuseLoading(true);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ends.back(), CRunSequencer::RunEnd::NotLoaded);
    EXPECT_EQ(user.said.last(), "Step 2 could not be loaded into the KESTRIX.\nNothing was started.");
    const QStringList sent = Sent();
    // Sent() still holds both runs. The last "QA" is the refused load of step 2 and the last "CA"
    // the start of step 1, so a "CA" after that "QA" would mean that step 2 was started.
    EXPECT_LT(sent.lastIndexOf("CA"), sent.lastIndexOf("QA"));
    EXPECT_EQ(Results(), QStringList({"PASS", "------", "------"}));
}

// The EUT's fail input is the EUT failing: its step is judged FAIL with the
// instrument's text, which stays among the step's notes.
TEST_F(RunSequencerTest, AnEutFailureJudgesItsStepFail)
{
    Open(2);
    instrument.SetStepPolls(1000000);
    sequencer->OnStart();
    ASSERT_TRUE(WaitForRunning());
    instrument.RaiseError(CDiduzovIntl::ERROR_EUT_FAIL);
    ASSERT_TRUE(WaitForEnd());
    const QString strText = "EUT FAIL\nFail input detected.";
    EXPECT_EQ(doc.m_listExecData[0].m_nResult, RESULT_FAIL);
    EXPECT_EQ(doc.m_listExecData[0].m_strComment, strText);
    EXPECT_EQ(record->Notes().value(0).errors, QStringList({strText}));
    // The failure ends the run, so the second step is not reached.
    EXPECT_EQ(doc.m_listExecData[1].m_nResult, RESULT_NONE);
}

// The generator's bursts can garble a poll or two: only a third failure in
// a row loses the link. An instrument that answers again while the message
// is open, still running, is stopped at once.
TEST_F(RunSequencerTest, TheLinkIsLostOnlyAfterThreeFailedPollsAndAReturnStopsTheTest)
{
    Open(2);
    instrument.SetStepPolls(8);
    sequencer->OnStart();
    ASSERT_TRUE(WaitForRunning());
    // Each nullopt is one poll without a usable answer. After two the instrument answers again and
    // the run completes.
    instrument.ScriptStatus({std::nullopt, std::nullopt});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ends, std::vector({CRunSequencer::RunEnd::Completed}));

    ends.clear();
    instrument.SetStepPolls(1000000);
    sequencer->OnStart();
    ASSERT_TRUE(WaitForRunning());
    bool bStoppedWhileShown = false;
    // Called while a message is open. WaitFor() in it moves the clock on, so the sequencer goes on
    // polling behind the message; "Test starting." comes through here too and is passed over.
    user.whileShown = [&](const QString& strText) {
        if (strText == CRunSequencer::kCommunicationLost)
            bStoppedWhileShown = WaitFor([this] { return !instrument.IsRunning(); });
    };
    // Exactly three failures: the next poll is answered again, by an instrument that still runs
    // its step.
    instrument.ScriptStatus({std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ends, std::vector({CRunSequencer::RunEnd::CommunicationLost}));
    EXPECT_TRUE(bStoppedWhileShown);
}

// After a lost link or an error the dialog shows the step's own time and
// what is left from it, and judging needs no instrument.
TEST_F(RunSequencerTest, AfterARunEndsTheTimesAreTheStepsAndJudgingNeedsNoInstrument)
{
    Open(4);
    instrument.SetStepPolls(1000000);
    sequencer->OnStart();
    ASSERT_TRUE(WaitForRunning());
    // Waits until the countdown has left the full minute. Otherwise the check for the full time at
    // the end would pass with nothing restored.
    ASSERT_TRUE(WaitFor([this] { return view().testTime != CRunSequencer::TimeTexts{"0", " 1", " 0"}; }));
    instrument.SetSilent(true);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(view().bResultsEnabled);
    EXPECT_TRUE(sequencer->Accepts(RunInput::JudgeStep));
    // Selecting a row waits for an answered idle poll, judging does not.
    EXPECT_FALSE(sequencer->Accepts(RunInput::SelectRow));
    instrument.SetSilent(false);
    instrument.StopTest();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(view().testTime, (CRunSequencer::TimeTexts{"0", " 1", " 0"}));
    // All four steps of a minute, as the current step is still the first.
    EXPECT_EQ(view().remainingTime, (CRunSequencer::TimeTexts{"0", " 4", " 0"}));
}

} // namespace

namespace {

// The instrument has a poll's time after it took a step's start to report
// that the step runs: the first poll of every step comes no sooner.
TEST_F(RunSequencerTest, EveryStepsFirstPollComesAPollsTimeAfterItsStart)
{
    constexpr int kPollMs = 40;
    Open(3);
    // The new sequencer is built before the assignment destroys the one from Open(). The stop
    // which that one sends is dropped by ClearCommands() below.
    sequencer = std::make_unique<CRunSequencer>(doc, *record, instrument, link, user,
                                                CRunSequencer::Timing{5, kPollMs, 500, &clock});
    QObject::connect(sequencer.get(), &CRunSequencer::RunEnded, [this](CRunSequencer::RunEnd nHow) { ends.push_back(nHow); });
    sequencer->Open();
    ASSERT_TRUE(WaitForIdle());
    instrument.SetStepPolls(2);
    // Puts the instrument on the same virtual clock, so that its command times and its slow
    // loading can be compared with the poll interval.
    instrument.UseTime([this] { return clock.SteadyMs(); }, [this](int nMs) { clock.AdvanceBy(nMs); });
    // Loading takes 80 ms against a poll interval of 40 ms. A poll timed from the start of the
    // load would already be due when "CA" goes out, and the check below would fail.
    instrument.SetLoadTime(2 * kPollMs); // a slow line
    instrument.ClearCommands();
    sequencer->OnStart();
    ASSERT_TRUE(WaitForEnd());
    // Read directly because Sent() drops the "QB" polls, and because the indices must match those
    // of CommandTimes().
    const QStringList commands = instrument.Commands();
    const std::vector<qint64> times = instrument.CommandTimes();
    int nStarts = 0;
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (commands[i] != "CA")
            continue;
        ++nStarts;
        const qsizetype nPoll = commands.indexOf("QB", i);
        // indexOf() gives -1 when no poll follows, which must not be used as an index.
        ASSERT_GE(nPoll, 0);
        EXPECT_GE(times[size_t(nPoll)] - times[size_t(i)], kPollMs) << "start " << nStarts;
    }
    // Without this the loop would pass even if no step had started.
    EXPECT_EQ(nStarts, 3);
}

} // namespace
