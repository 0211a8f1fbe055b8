/*
 * Lists, checks, shows and approves the runs kept in the journal folder. Journal picks the action
 * from the first argument; the second, where one is needed, names the run. Verify, Show and
 * Approve first offer that name to PlanJournalCommand and turn to FindRun only when no status
 * comes back. Results go to the output and reasons for a failure to the error stream, and each
 * action returns an ExitCode.
 */
#include "app/cli/JournalCommand.h"

#include "app/DataFolders.h"
#include "app/cli/ExitCode.h"
#include "app/cli/PlanJournalCommand.h"
#include "data/CKestrixDoc.h"
#include "data/ZonedTime.h"
#include "records/JournalFolder.h"
#include "records/People.h"
#include "records/RunRecord.h"

#include <QDir>

namespace {

const QString kSeal = QStringLiteral("seal");
const QString kBy = QStringLiteral("by");

QString StartText(const KeptRun& run)
{
    return run.m_started.isValid() ? ZonedTime::Text(run.m_started) : QStringLiteral("----");
}

// Why a journal of the folder is not listed; empty for a run.
QString Unlisted(const KeptRun& run)
{
    // A journal that failed to read brings its own reason, which comes first; the second test
    // catches one that was read but holds no run.
    if (!run.m_strError.isEmpty())
        return run.m_strError;
    return run.IsRun() ? QString() : QStringLiteral("it holds no readable start of a run");
}

// One run a line, oldest first, separated by tabs: its name (for report
// --journal), when it started, the setting file, steps done of all, outcome,
// seal, and for a port of a test plan the plan run and port; then the plan
// runs. What could not be read is told on the error stream, and fails the command.
int List(QTextStream& out, QTextStream& err)
{
    const JournalFolder folder(DataFolders::RunJournals());
    // A folder that cannot be read must not look like an empty one: it ends the command with an
    // error, while an empty folder below only gets a message and leaves the status at 0.
    if (const QString strProblem = folder.Problem(); !strProblem.isEmpty()) {
        err << "The run journals cannot be read: " << strProblem << '\n';
        return EXIT_FILE_ERROR;
    }
    const std::vector<KeptRun> runs = folder.Runs();
    const std::vector<KeptPlanRun> plans = PlanJournalCommand::PlanRuns();
    const QHash<QString, QString> planOfRuns = PlanJournalCommand::PlanOfRuns(plans);
    if (runs.empty())
        err << "No runs are kept in " << QDir::toNativeSeparators(folder.Path()) << "\n";
    int nExit = EXIT_OK;
    for (const KeptRun& run : runs) {
        if (const QString strWhy = Unlisted(run); !strWhy.isEmpty()) {
            err << "The journal " << QDir::toNativeSeparators(run.m_strPath) << " could not be read: " << strWhy
                << '\n';
            // One bad journal does not stop the list: the other runs are still printed, and the
            // status tells at the end that something was missed.
            nExit = EXIT_FILE_ERROR;
            continue;
        }
        const QString strFile =
            run.m_strSettingFile.isEmpty() ? QStringLiteral("(unsaved setting)") : run.m_strSettingFile;
        out << run.Name() << '\t' << StartText(run) << '\t' << strFile << '\t' << run.StepsDone() << '/'
            << run.m_nStepCount << '\t' << run.Outcome() << '\t' << run.SealText();
        // The plan column is added only for a run of a plan; other lines end after the seal, with
        // no empty column.
        if (const auto plan = planOfRuns.constFind(run.Name()); plan != planOfRuns.cend())
            out << '\t' << *plan;
        out << '\n';
    }
    PlanJournalCommand::List(plans, out);
    return nExit;
}

// The kept run named by the command line; none, told, when there is none.
std::optional<KeptRun> FindRun(const QCommandLineParser& args, QTextStream& err)
{
    const QString strRun = args.positionalArguments().value(1);
    if (strRun.isEmpty()) {
        err << "kestrix-cli journal: name the run (see journal list)\n";
        return std::nullopt;
    }
    KeptRun run = JournalFolder(DataFolders::RunJournals()).Find(strRun);
    // Find returns a KeptRun and not an optional, so IsRun tells whether there is a run, and
    // m_strError, when set, why not.
    if (!run.IsRun()) {
        err << "The run " << strRun << " could not be read: "
            << (run.m_strError.isEmpty() ? QStringLiteral("it is not a kept run") : run.m_strError) << '\n';
        return std::nullopt;
    }
    return run;
}

// Exit 0 and the seal when the chain holds and is sealed (by --seal HEX
// when given); else names the first line that does not fit.
int Verify(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    if (const std::optional<int> nPlan =
            PlanJournalCommand::Verify(args.positionalArguments().value(1), args.value(kSeal), out, err))
        return *nPlan;
    const std::optional<KeptRun> run = FindRun(args, err);
    // FindRun has told the reason already, so only the status is chosen here: no name is bad usage
    // (5), a run not found or not readable is a file error (6).
    if (!run)
        return args.positionalArguments().size() < 2 ? EXIT_USAGE : EXIT_FILE_ERROR;
    const JournalChain& chain = run->m_chain;
    const QString strName = run->Name();
    // The chain is checked before the photos, and both before --seal, so the first problem found
    // is the one told.
    if (const QString strProblem = chain.Problem(); !strProblem.isEmpty()) {
        err << "The run " << strName << ' ' << strProblem << ".\n";
        return EXIT_NOT_VERIFIED;
    }
    if (const QString strProblem = run->PhotoProblem(); !strProblem.isEmpty()) {
        err << "The run " << strName << " does not verify: " << strProblem << ".\n";
        return EXIT_NOT_VERIFIED;
    }
    const QByteArray seal = chain.Seal();
    // The given seal is trimmed and lowercased for the comparison, so spaces around it or capitals
    // in it make no difference.
    if (args.isSet(kSeal) && seal != args.value(kSeal).trimmed().toLower().toLatin1()) {
        const int nSealedAt = chain.SealedAt(args.value(kSeal).trimmed().toLatin1());
        // Two failures are told apart: a negative index is a seal not found in the chain, while an
        // index of 12 names record 13 as appended after that seal.
        if (nSealedAt < 0)
            err << "The run " << strName << " does not verify: its seal is " << seal << ", not "
                << args.value(kSeal).trimmed() << ".\n";
        else
            err << "The run " << strName << " does not verify against that seal: record " << nSealedAt + 1
                << " was appended after the seal.\n";
        return EXIT_NOT_VERIFIED;
    }
    out << "The run " << strName << " verifies: " << chain.LastFitting() << " records, sealed.\n" << seal << '\n';
    return EXIT_OK;
}

// A plan run with its ports; a run as the list tells it, with its plan run.
int Show(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    const QString strName = args.positionalArguments().value(1);
    if (!strName.isEmpty()) {
        if (const std::optional<int> nPlan = PlanJournalCommand::Show(strName, out))
            return *nPlan;
    }
    const std::optional<KeptRun> run = FindRun(args, err);
    if (!run)
        return strName.isEmpty() ? EXIT_USAGE : EXIT_FILE_ERROR;
    out << "Run\t" << run->Name() << "\nStarted\t" << StartText(*run) << "\nFile\t" << run->m_strSettingFile
        << "\nSteps\t" << run->StepsDone() << '/' << run->m_nStepCount << "\nOutcome\t" << run->Outcome()
        << "\nSeal\t" << run->SealText() << '\n';
    const QHash<QString, QString> planOfRuns = PlanJournalCommand::PlanOfRuns(PlanJournalCommand::PlanRuns());
    if (const auto plan = planOfRuns.constFind(run->Name()); plan != planOfRuns.cend())
        out << "Plan run\t" << *plan << '\n';
    return EXIT_OK;
}

int Approve(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    if (const std::optional<int> nPlan = PlanJournalCommand::Approve(args.positionalArguments().value(1), err))
        return *nPlan;
    QString strError;
    const std::optional<People> people = People::Load(strError);
    if (!people) {
        err << "The list of people cannot be read: " << strError << '\n';
        return EXIT_FILE_ERROR;
    }
    // The person is looked up before the run is read, so an unknown name is bad usage whatever the
    // run.
    const People::Person* pBy = people->Find(args.value(kBy));
    if (!pBy) {
        err << "kestrix-cli journal approve: --by names a person of the list (see people list)\n";
        return EXIT_USAGE;
    }
    const std::optional<KeptRun> run = FindRun(args, err);
    if (!run)
        return EXIT_FILE_ERROR;
    // A run whose end is not recorded is refused even if its chain holds, since more records could
    // still follow.
    if (!run->m_bEnded) {
        err << "The run " << run->Name() << " cannot be approved: it has not ended.\n";
        return EXIT_NOT_VERIFIED;
    }
    if (!run->m_chain.HasChain() || !run->m_chain.Holds()) {
        err << "The run " << run->Name() << " cannot be approved: " << run->SealText() << ".\n";
        return EXIT_NOT_VERIFIED;
    }
    CKestrixDoc doc;
    // The kept run is const, so the record gets a copy of the header, along with a document that
    // no file was read into. Both are declared before the record and so outlive it.
    CTestProperty header = run->m_header;
    RunRecord record(doc, header);
    // The approval belongs in the run's own journal, so that journal has to be taken up again
    // before Approve is called.
    if (!record.ContinueJournal(*run)) {
        err << "The run " << run->Name() << " could not be written: " << record.ErrorString() << '\n';
        return EXIT_FILE_ERROR;
    }
    // Whether this person may approve this run is left to the record; a false from it gives 14,
    // while a journal that could not be continued above gives 6.
    if (!record.Approve(pBy->strName, strError)) {
        err << "The run " << run->Name() << " cannot be approved: " << strError << '\n';
        return EXIT_NOT_VERIFIED;
    }
    out << "The run " << run->Name() << " is approved by " << pBy->strName << ".\n" << record.Audit().approval->seal
        << '\n';
    return EXIT_OK;
}

} // namespace

QList<QCommandLineOption> JournalCommand::Options()
{
    return {
        {kSeal, QStringLiteral("verify: the seal printed on an issued report, which the run must still have."),
         QStringLiteral("HEX")},
        {kBy, QStringLiteral("approve: the person who approves (see people list), not the run's operator."),
         QStringLiteral("NAME")},
    };
}

int JournalCommand::Journal(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    const QString strAction = args.positionalArguments().value(0);
    // The count must be exact: list with a further argument falls through to the usage message, as
    // does an unknown or missing action.
    if (strAction == QLatin1String("list") && args.positionalArguments().size() == 1)
        return List(out, err);
    if (strAction == QLatin1String("verify"))
        return Verify(args, out, err);
    if (strAction == QLatin1String("approve"))
        return Approve(args, out, err);
    if (strAction == QLatin1String("show"))
        return Show(args, out, err);
    err << "kestrix-cli journal: the actions are list, verify RUN, show RUN and approve RUN\n";
    return EXIT_USAGE;
}
