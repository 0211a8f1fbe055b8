/*
 * Enters a class, effect, duration, result or comment for one step of a kept run in that run's
 * journal. Judge reads the options into an Asked, finds the run, rebuilds its document and sets
 * the result against the decision rule. It then continues the journal through a RunRecord, which
 * tells whether anything changes and whether that amends a released run, and Amender settles who
 * answers for it. The record's Observe and Judge come after all these checks, so a refusal leaves
 * no half-made change.
 */
#include "app/cli/JudgeCommand.h"

#include "app/DataFolders.h"
#include "app/cli/ExitCode.h"
#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "records/CTestProperty.h"
#include "records/JournalFolder.h"
#include "records/People.h"
#include "records/RunRecord.h"

#include <optional>

using namespace PerformanceCriteria;

namespace {

const QString kStep = QStringLiteral("step");
const QString kClass = QStringLiteral("class");
const QString kEffect = QStringLiteral("effect");
const QString kDuration = QStringLiteral("duration");
const QString kResult = QStringLiteral("result");
const QString kReason = QStringLiteral("reason");
const QString kComment = QStringLiteral("comment");
const QString kJudgeBy = QStringLiteral("by");

// What the command line asks; fields not given keep what the step has.
struct Asked {
    int nStep = 0; // from 1
    std::optional<Observed> observed;
    std::optional<QString> effect;
    std::optional<double> seconds;
    std::optional<int> result;
    // Plain text, unlike its neighbours: no --reason and a blank one both end up empty and count
    // as none.
    QString strReason;
    std::optional<QString> comment;

    // Tests whether the fields were given, not their values: --duration 0 or an empty --effect
    // still counts as an observation.
    bool Observes() const { return observed || effect || seconds; }
};

std::optional<int> ResultOf(const QString& strText)
{
    for (const ChoiceItem& choice : kResultChoices) {
        if (strText == QLatin1String(choice.text))
            return choice.value;
    }
    return std::nullopt;
}

// The options read, or what is wrong with them.
std::optional<Asked> Read(const QCommandLineParser& args, QString& strError)
{
    Asked asked;
    bool bNumber = false;
    asked.nStep = args.value(kStep).toInt(&bNumber);
    // The comma sets the message, then returns none. Without --step the value is empty and toInt
    // fails as well, so past this check nStep is at least 1.
    if (!args.isSet(kStep) || !bNumber || asked.nStep < 1)
        return strError = QStringLiteral("--step needs a step number from 1"), std::nullopt;
    if (args.isSet(kClass)) {
        asked.observed = ObservedFromText(args.value(kClass));
        // A text that reads as None is refused too, so a class can be replaced here but not taken
        // back.
        if (!asked.observed || *asked.observed == Observed::None)
            return strError = QStringLiteral("--class is one of a, b, c, d"), std::nullopt;
    }
    if (args.isSet(kEffect))
        asked.effect = args.value(kEffect);
    if (args.isSet(kDuration)) {
        const double dSeconds = args.value(kDuration).toDouble(&bNumber);
        if (!bNumber || dSeconds < 0)
            return strError = QStringLiteral("--duration is a number of seconds, 0 or more"), std::nullopt;
        asked.seconds = dSeconds;
    }
    if (args.isSet(kResult)) {
        asked.result = ResultOf(args.value(kResult));
        if (!asked.result)
            return strError = QStringLiteral("--result is one of PASS, FAIL, ------"), std::nullopt;
    }
    // Trimmed, so that a reason of blanks counts as missing in both places that demand one.
    asked.strReason = args.value(kReason).trimmed();
    if (args.isSet(kComment))
        asked.comment = args.value(kComment);
    // --reason and --by only accompany a change and are not enough on their own.
    if (!asked.Observes() && !asked.result && !asked.comment)
        return strError = QStringLiteral("nothing to record: give --class, --effect, --duration, --result or --comment"),
               std::nullopt;
    return asked;
}

// The result the step gets, and whether it departs from the rule.
struct Outcome {
    int nResult;
    bool bOverride;
};

// Judges by the class given, else by the one noted. An explicit --result wins, then the rule's
// result when --class is given, else nResult stays. If the rule says FAIL, --result PASS gives
// PASS with bOverride true, while --class alone gives FAIL with false. A rule of RESULT_NONE
// leaves nothing to depart from.
Outcome OutcomeOf(const Asked& asked, const StepNotes& notes, int nResult, Criterion nCriterion)
{
    const int nRule = Decide(nCriterion, asked.observed.value_or(notes.nObserved));
    const int nFinal = asked.result.value_or(asked.observed && nRule != RESULT_NONE ? nRule : nResult);
    return {nFinal, nRule != RESULT_NONE && nFinal != nRule};
}

// Who judges, and why when the change is an amendment of a released run;
// none, told, when a person named is not of the list or the amendment lacks either.
std::optional<RunRecord::Amender> Amender(const QCommandLineParser& args, const Asked& asked, bool bAmends,
                                          QTextStream& err)
{
    const QString strAmendment = QStringLiteral("the run was released (approved or its report issued), so this "
                                                "is an amendment: ");
    if (!bAmends && !args.isSet(kJudgeBy))
        return RunRecord::Amender{}; // the run's operator
    QString strError;
    const std::optional<People> people = People::Load(strError);
    // The list is loaded only past the return above, so a judgement by the run's operator does not
    // depend on it. Without --by the name looked up is empty.
    const People::Person* pBy = people ? people->Find(args.value(kJudgeBy)) : nullptr;
    if (!pBy) {
        err << "kestrix-cli judge: " << (bAmends ? strAmendment : QString())
            << "--by names a person of the list (see people list)"
            << (strError.isEmpty() ? QString() : QStringLiteral(": ") + strError) << '\n';
        return std::nullopt;
    }
    if (bAmends && asked.strReason.isEmpty()) {
        err << "kestrix-cli judge: " << strAmendment << "it needs --reason\n";
        return std::nullopt;
    }
    // The name is taken as the list spells it. The reason goes along for an amendment only;
    // otherwise it reaches the record through the reason argument of its Judge.
    return RunRecord::Amender{pBy->strName, bAmends ? asked.strReason : QString()};
}

} // namespace

QList<QCommandLineOption> JudgeCommand::Options()
{
    return {
        {kStep, QStringLiteral("The step, from 1."), QStringLiteral("N")},
        {kClass, QStringLiteral("The observed class: a, b, c or d."), QStringLiteral("a|b|c|d")},
        {kEffect, QStringLiteral("What was seen of the EUT."), QStringLiteral("TEXT")},
        {kDuration, QStringLiteral("How long the effect lasted, in seconds."), QStringLiteral("S")},
        {kResult, QStringLiteral("The result; against the decision rule it needs --reason."),
         QStringLiteral("PASS|FAIL|------")},
        {kReason,
         QStringLiteral("Why the result departs from the decision rule, or why a released run (approved or its "
                        "report issued) is changed."),
         QStringLiteral("TEXT")},
        {kComment, QStringLiteral("The step's comment."), QStringLiteral("TEXT")},
        {kJudgeBy, QStringLiteral("Who judges, a person of the list (see people list); the run's operator when not "
                                  "given. A released run's change needs it."),
         QStringLiteral("NAME")},
    };
}

int JudgeCommand::Judge(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    QString strError;
    const std::optional<Asked> asked = Read(args, strError);
    if (!asked) {
        err << "kestrix-cli judge: " << strError << '\n';
        return EXIT_USAGE;
    }
    const QString strRun = args.positionalArguments().value(0);
    const KeptRun run = JournalFolder(DataFolders::RunJournals()).Find(strRun);
    // strError stays empty when MakeDocument is not called, and the message below then falls back
    // to its fixed text.
    std::optional<CKestrixDoc> doc = run.IsRun() ? run.MakeDocument(strError) : std::nullopt;
    if (!doc) {
        err << "The run " << strRun << " could not be read: "
            << (run.m_strError.isEmpty() ? (strError.isEmpty() ? QStringLiteral("it is not a kept run") : strError)
                                         : run.m_strError)
            << '\n';
        return EXIT_FILE_ERROR;
    }
    // Steps count from 1 for the user and from 0 in the lists. In a run of 12 steps, --step 12
    // gives index 11 and passes; --step 13 gives 12 and is refused before the lists are read.
    const int nIndex = asked->nStep - 1;
    if (nIndex >= run.m_nStepCount) {
        err << "kestrix-cli judge: the run has " << run.m_nStepCount << " steps\n";
        return EXIT_USAGE;
    }
    const StepNotes notes = run.m_notes.value(nIndex);
    const CExecData& step = doc->m_listExecData[size_t(nIndex)];
    const Outcome outcome = OutcomeOf(*asked, notes, step.m_nResult, run.m_criterion);
    if (outcome.bOverride && asked->strReason.isEmpty()) {
        err << "kestrix-cli judge: a result other than the decision rule's needs --reason\n";
        return EXIT_USAGE;
    }
    CTestProperty header = run.m_header;
    RunRecord record(*doc, header);
    // The record takes whole observations and judgements, so what was not given is filled in from
    // the step. With --duration 2 on a step noted as class b, it gets b, the old effect text and
    // 2.
    const Observed nObserved = asked->observed.value_or(notes.nObserved);
    const QString strEffect = asked->effect.value_or(notes.strEffect);
    const std::optional<double> seconds = asked->seconds ? asked->seconds : notes.effectSeconds;
    const QString strComment = asked->comment.value_or(step.m_strComment);
    if (!record.ContinueJournal(run)) {
        err << "The run " << strRun << " could not be written: " << record.ErrorString() << '\n';
        return EXIT_FILE_ERROR;
    }
    // Each question is put only for the part the options ask for. When neither part changes
    // anything the command ends below, so repeating a command makes no new entry.
    const bool bObserves = asked->Observes() && record.ObserveChangesStep(nIndex, nObserved, strEffect, seconds);
    const bool bJudges = (asked->result || asked->comment)
                         && record.JudgeChangesStep(nIndex, outcome.nResult, strComment, asked->strReason);
    if (!bObserves && !bJudges) {
        err << "kestrix-cli judge: nothing to record: step " << asked->nStep << " already holds these values\n";
        return EXIT_USAGE;
    }
    // Only a part that changes something can make this an amendment. It must be known before
    // Observe and Judge, as both take the amender.
    const bool bAmends = (bObserves && record.ObserveAmends(nIndex, nObserved, strEffect, seconds))
                         || (bJudges && record.JudgeAmends(nIndex, outcome.nResult, strComment, asked->strReason));
    std::optional<RunRecord::Amender> amender = Amender(args, *asked, bAmends, err);
    if (!amender)
        return EXIT_USAGE;
    if (asked->Observes())
        record.Observe(nIndex, nObserved, strEffect, seconds, *amender);
    if (asked->result || asked->comment)
        record.Judge(nIndex, outcome.nResult, strComment, asked->strReason, *amender);
    // step refers into doc, so its text is read here, after the record's calls, and not from the
    // outcome worked out earlier.
    out << "Step " << asked->nStep << ": " << step.GetItemText(ITEM_RESULT);
    if (const Observed nObserved = record.Notes().value(nIndex).nObserved; nObserved != Observed::None)
        out << " (observed " << Text(nObserved) << ')';
    out << '\n';
    return EXIT_OK;
}
