#include "app/cli/JournalCommand.h"

#include "app/DataFolders.h"
#include "app/cli/ExitCode.h"
#include "data/CKestrixDoc.h"
#include "records/JournalFolder.h"
#include "records/People.h"
#include "records/RunRecord.h"

#include <QDir>

namespace {

const QString kSeal = QStringLiteral("seal");
const QString kBy = QStringLiteral("by");

QString StartText(const KeptRun& run)
{
    return run.m_started.isValid() ? run.m_started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                   : QStringLiteral("----");
}

// Why a journal of the folder is not listed; empty for a run.
QString Unlisted(const KeptRun& run)
{
    if (!run.m_strError.isEmpty())
        return run.m_strError;
    return run.IsRun() ? QString() : QStringLiteral("it holds no readable start of a run");
}

// One run a line, oldest first, separated by tabs: its name (for report
// --journal), when it started, the setting file, steps done of all, outcome, seal.
// What could not be read is told on the error stream, and fails the command.
int List(QTextStream& out, QTextStream& err)
{
    const JournalFolder folder(DataFolders::RunJournals());
    if (const QString strProblem = folder.Problem(); !strProblem.isEmpty()) {
        err << "The run journals cannot be read: " << strProblem << '\n';
        return EXIT_FILE_ERROR;
    }
    const std::vector<KeptRun> runs = folder.Runs();
    if (runs.empty())
        err << "No runs are kept in " << QDir::toNativeSeparators(folder.Path()) << "\n";
    int nExit = EXIT_OK;
    for (const KeptRun& run : runs) {
        if (const QString strWhy = Unlisted(run); !strWhy.isEmpty()) {
            err << "The journal " << QDir::toNativeSeparators(run.m_strPath) << " could not be read: " << strWhy
                << '\n';
            nExit = EXIT_FILE_ERROR;
            continue;
        }
        const QString strFile =
            run.m_strSettingFile.isEmpty() ? QStringLiteral("(unsaved setting)") : run.m_strSettingFile;
        out << run.Name() << '\t' << StartText(run) << '\t' << strFile << '\t' << run.StepsDone() << '/'
            << run.m_nStepCount << '\t' << run.Outcome() << '\t' << run.SealText() << '\n';
    }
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
    const std::optional<KeptRun> run = FindRun(args, err);
    if (!run)
        return args.positionalArguments().size() < 2 ? EXIT_USAGE : EXIT_FILE_ERROR;
    const JournalChain& chain = run->m_chain;
    const QString strName = run->Name();
    if (!chain.HasChain()) {
        err << "The run " << strName << " carries no chain: it was written before records were sealed.\n";
        return EXIT_NOT_VERIFIED;
    }
    if (!chain.Holds()) {
        err << "The run " << strName << " does not verify: record " << chain.BrokenAt() << " does not fit: "
            << chain.Why() << ".\n";
        return EXIT_NOT_VERIFIED;
    }
    const QByteArray seal = chain.Seal();
    if (seal.isEmpty()) {
        err << "The run " << strName << " is unsealed: it has no end. Its records hold together up to record "
            << chain.LastFitting() << ", its last whole record.\n";
        return EXIT_NOT_VERIFIED;
    }
    if (chain.DamagedTail() != 0) {
        err << "The run " << strName << " does not verify: line " << chain.DamagedTail()
            << " after the seal is no record.\n";
        return EXIT_NOT_VERIFIED;
    }
    if (args.isSet(kSeal) && seal != args.value(kSeal).trimmed().toLower().toLatin1()) {
        const int nSealedAt = chain.SealedAt(args.value(kSeal).trimmed().toLatin1());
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

int Approve(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    QString strError;
    const std::optional<People> people = People::Load(strError);
    if (!people) {
        err << "The list of people cannot be read: " << strError << '\n';
        return EXIT_FILE_ERROR;
    }
    const People::Person* pBy = people->Find(args.value(kBy));
    if (!pBy) {
        err << "kestrix-cli journal approve: --by names a person of the list (see people list)\n";
        return EXIT_USAGE;
    }
    const std::optional<KeptRun> run = FindRun(args, err);
    if (!run)
        return EXIT_FILE_ERROR;
    if (!run->m_bEnded) {
        err << "The run " << run->Name() << " cannot be approved: it has not ended.\n";
        return EXIT_NOT_VERIFIED;
    }
    if (!run->m_chain.HasChain() || !run->m_chain.Holds()) {
        err << "The run " << run->Name() << " cannot be approved: " << run->SealText() << ".\n";
        return EXIT_NOT_VERIFIED;
    }
    CKestrixDoc doc;
    CTestProperty header = run->m_header;
    RunRecord record(doc, header);
    if (!record.ContinueJournal(*run)) {
        err << "The run " << run->Name() << " could not be written: " << record.ErrorString() << '\n';
        return EXIT_FILE_ERROR;
    }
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
    if (strAction == QLatin1String("list") && args.positionalArguments().size() == 1)
        return List(out, err);
    if (strAction == QLatin1String("verify"))
        return Verify(args, out, err);
    if (strAction == QLatin1String("approve"))
        return Approve(args, out, err);
    err << "kestrix-cli journal: the actions are list, verify RUN and approve RUN\n";
    return EXIT_USAGE;
}
