#include "app/cli/ReportCommand.h"

#include "app/DataFolders.h"
#include "app/ReportHeaderSettings.h"
#include "app/cli/CliCommand.h"
#include "app/cli/ExitCode.h"
#include "app/cli/FileCommands.h"
#include "app/cli/HeaderOptions.h"
#include "data/CKestrixDoc.h"
#include "report/CReportWriter.h"
#include "records/CTestProperty.h"
#include "app/cli/OpenWithDesktop.h"
#include "report/ReportFolder.h"
#include "records/JournalFolder.h"

namespace {

// The document and header of the kept run named by --journal; on failure,
// the message on err and the exit status.
std::optional<int> OpenRun(const QString& strRun, CKestrixDoc& doc, CTestProperty& header, KeptRun& run,
                           QTextStream& err)
{
    run = JournalFolder(DataFolders::RunJournals()).Find(strRun);
    if (!run.m_strError.isEmpty()) {
        err << "The run " << strRun << " could not be read: " << run.m_strError << '\n';
        return EXIT_FILE_ERROR;
    }
    QString strError;
    std::optional<CKestrixDoc> made = run.MakeDocument(strError);
    if (!made) {
        err << strError << '\n';
        return EXIT_DAMAGED;
    }
    doc = std::move(*made);
    header = run.m_header;
    return std::nullopt;
}

QString UsageProblem(const QCommandLineParser& args)
{
    if (args.isSet(CliOptions::kOut) && args.value(CliOptions::kOut).isEmpty())
        return QStringLiteral("--out needs the path of the workbook to write");
    const bool bJournal = args.isSet(CliOptions::kJournal);
    if (bJournal == !args.positionalArguments().isEmpty())
        return QStringLiteral("give either FILE or --journal RUN");
    if (bJournal && args.isSet(CliOptions::kMachine))
        return QStringLiteral("--machine checks FILE; it does not go with --journal");
    return {};
}

} // namespace

int ReportCommand::Report(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    if (const QString strProblem = UsageProblem(args); !strProblem.isEmpty()) {
        err << strProblem << '\n';
        return EXIT_USAGE;
    }
    CKestrixDoc doc;
    CTestProperty header;
    std::optional<KeptRun> run;
    if (args.isSet(CliOptions::kJournal)) {
        run.emplace();
        if (const std::optional<int> nFailed = OpenRun(args.value(CliOptions::kJournal), doc, header, *run, err))
            return *nFailed;
    } else {
        // The file holds no judgements or comments: every step shows "------".
        if (const std::optional<int> nFailed = FileCommands::OpenDocument(args, doc, err))
            return *nFailed;
        header = ReportHeaderSettings::Load();
    }
    header = HeaderOptions::Apply(args, header);

    const QString strOut = args.value(CliOptions::kOut);
    CReportWriter writer(doc.m_Setting, doc.m_listExecData, header);
    if (run) {
        writer.SetNotes(&run->m_notes, run->m_criterion);
        writer.SetAudit(&run->m_audit, run->Name(), run->SealText());
    }
    const CReportResult result = strOut.isEmpty()
        ? writer.CreateInFolder(ReportFolder::DefaultPath(), QDateTime::currentDateTime(), OpenWithDesktop)
        : writer.CreateAt(strOut);
    if (result.Saved())
        out << result.m_strPath << '\n';
    if (!result.Message().isEmpty())
        err << result.Message() << '\n';
    return result.Saved() ? EXIT_OK : EXIT_NOT_WRITTEN;
}
