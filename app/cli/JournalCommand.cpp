#include "app/cli/JournalCommand.h"

#include "app/DataFolders.h"
#include "app/cli/ExitCode.h"
#include "records/JournalFolder.h"

#include <QDir>

namespace {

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

} // namespace

// One run a line, oldest first, separated by tabs: its name (for report
// --journal), when it started, the setting file, steps done of all, outcome.
// What could not be read is told on the error stream, and fails the command.
int JournalCommand::Journal(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    if (args.positionalArguments().value(0) != QLatin1String("list")) {
        err << "kestrix-cli journal: the one action is list\n";
        return EXIT_USAGE;
    }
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
            << run.m_nStepCount << '\t' << run.Outcome() << '\n';
    }
    return nExit;
}
