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

} // namespace

// One run a line, oldest first, separated by tabs: its name (for report
// --journal), when it started, the setting file, steps done of all, outcome.
int JournalCommand::Journal(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    if (args.positionalArguments().value(0) != QLatin1String("list")) {
        err << "kestrix-cli journal: the one action is list\n";
        return EXIT_USAGE;
    }
    const JournalFolder folder(DataFolders::RunJournals());
    const std::vector<KeptRun> runs = folder.Runs();
    if (runs.empty())
        err << "No runs are kept in " << QDir::toNativeSeparators(folder.Path()) << "\n";
    for (const KeptRun& run : runs) {
        if (!run.IsRun())
            continue;
        const QString strFile =
            run.m_strSettingFile.isEmpty() ? QStringLiteral("(unsaved setting)") : run.m_strSettingFile;
        out << run.Name() << '\t' << StartText(run) << '\t' << strFile << '\t' << run.StepsDone() << '/'
            << run.m_nStepCount << '\t' << run.Outcome() << '\n';
    }
    return EXIT_OK;
}
