/*
 * Writes the report of a setting file, a kept run or a whole plan run, as a workbook, a PDF
 * document or both. Report checks the arguments first, hands --pdf to a separate program, and then
 * builds the workbook: from a KeptPlanRun if --journal names one, otherwise from the document and
 * header that Load fills. Functions that return an optional exit status use the empty result for
 * success, so a value means stop and return it. Both kinds of workbook end in SaveWorkbook, which
 * decides where the file goes and what is printed.
 */
#include "app/cli/ReportCommand.h"

#include "app/DataFolders.h"
#include "app/ReportHeaderSettings.h"
#include "app/cli/CliCommand.h"
#include "app/cli/ExitCode.h"
#include "app/cli/FileCommands.h"
#include "app/cli/HeaderOptions.h"
#include "data/CKestrixDoc.h"
#include "report/CReportWriter.h"
#include "report/MandatoryFields.h"
#include "records/CTestProperty.h"
#include "app/cli/OpenWithDesktop.h"
#include "report/ReportFolder.h"
#include "records/JournalFolder.h"
#include "records/PlanJournal.h"
#include "report/PlanWorkbook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace {

// The document and header of the kept run named by --journal; on failure,
// the message on err and the exit status.
std::optional<int> OpenRun(const QString& strRun, CKestrixDoc& doc, CTestProperty& header, KeptRun& run,
                           QTextStream& err)
{
    // Find reports a failure inside the run it returns, so m_strError has to be looked at before
    // anything else in it is used.
    run = JournalFolder(DataFolders::RunJournals()).Find(strRun);
    if (!run.m_strError.isEmpty()) {
        err << "The run " << strRun << " could not be read: " << run.m_strError << '\n';
        return EXIT_FILE_ERROR;
    }
    QString strError;
    std::optional<CKestrixDoc> made = run.MakeDocument(strError);
    // The journal could be read but yields no document, which has a status of its own, apart from
    // a run that could not be read.
    if (!made) {
        err << strError << '\n';
        return EXIT_DAMAGED;
    }
    // doc and header are filled only after both checks, so on failure the caller's objects are
    // unchanged; run, however, already holds what Find returned.
    doc = std::move(*made);
    header = run.m_header;
    return std::nullopt;
}

QString UsageProblem(const QCommandLineParser& args)
{
    // An empty value has to be refused here, because SaveWorkbook takes an empty path to mean that
    // --out was not given and would write to the reports folder and open the file.
    if (args.isSet(CliOptions::kOut) && args.value(CliOptions::kOut).isEmpty())
        return QStringLiteral("--out needs the path of the workbook to write");
    if (args.isSet(ReportCommand::kPdf) && args.value(ReportCommand::kPdf).isEmpty())
        return QStringLiteral("--pdf needs the path of the document to write");
    const bool bJournal = args.isSet(CliOptions::kJournal);
    // Equal values mean both or neither: with FILE and --journal it compares true with true, with
    // none of them false with false. Only exactly one of the two passes.
    if (bJournal == !args.positionalArguments().isEmpty())
        return QStringLiteral("give either FILE or --journal RUN");
    if (bJournal && args.isSet(CliOptions::kMachine))
        return QStringLiteral("--machine checks FILE; it does not go with --journal");
    return {};
}

// A new file in the reports folder, opened, or exactly at strOut, opened by nothing.
int SaveWorkbook(CReportWriter& writer, const QString& strOut, QTextStream& out, QTextStream& err)
{
    const CReportResult result = strOut.isEmpty()
        ? writer.CreateInFolder(ReportFolder::DefaultPath(), QDateTime::currentDateTime(), OpenWithDesktop)
        : writer.CreateAt(strOut);
    // Path and message are independent: a workbook that was saved can still have something to
    // report. The exit status follows Saved() alone.
    if (result.Saved())
        out << result.m_strPath << '\n';
    if (!result.Message().isEmpty())
        err << result.Message() << '\n';
    return result.Saved() ? EXIT_OK : EXIT_NOT_WRITTEN;
}

// The workbook of a test plan's run: the sheets of each port that ran.
int WritePlanWorkbook(const KeptPlanRun& plan, const QString& strOut, QTextStream& out, QTextStream& err)
{
    PlanWorkbook workbook(plan, DataFolders::RunJournals());
    // Ports whose journals could not be read are named but do not stop the report; the other ports
    // are still written.
    if (!workbook.Problems().isEmpty())
        err << "Not in the report, their journals could not be read:\n" << workbook.Problems();
    // Without this check a plan run whose ports were all skipped or not reached would give a
    // workbook without content.
    if (workbook.IsEmpty()) {
        err << "The plan run " << plan.Name() << " has no port that ran: there is no report to write.\n";
        return EXIT_NOT_WRITTEN;
    }
    return SaveWorkbook(workbook.Writer(), strOut, out, err);
}

} // namespace

// The document is painted by a program of its own, so that kestrix-cli
// starts without the libraries that painting needs.
int ReportCommand::WritePdf(const QStringList& arguments, QTextStream& err, QString* pPath)
{
    const QString strDir = QCoreApplication::applicationDirPath();
    QString strProgram = strDir + QStringLiteral("/kestrix-pdf");
    // Looked for beside kestrix-cli first, then in the libexec folder next to its own. The second
    // path is not tested here; if nothing is there, the start fails and is reported below.
    if (!QFileInfo(strProgram).isExecutable())
        strProgram = strDir + QStringLiteral("/../libexec/kestrix/kestrix-pdf");
    QProcess pdf;
    // With pPath the program's standard output is kept back to be read as the path; without it, it
    // goes straight to the terminal. Error output is passed through in both cases.
    pdf.setProcessChannelMode(pPath ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    pdf.start(strProgram, arguments);
    // -1 waits without a time limit, since painting a long report can take more than the default
    // 30 seconds. A crash counts as not written, because its exit code would mean nothing.
    if (!pdf.waitForStarted(-1) || !pdf.waitForFinished(-1) || pdf.exitStatus() != QProcess::NormalExit) {
        err << "The report document could not be written: " << strProgram << ": " << pdf.errorString() << '\n';
        return EXIT_NOT_WRITTEN;
    }
    // Filled whatever the exit code is, so a caller has to check the returned status before using
    // the path. Trimming takes off the line end.
    if (pPath)
        *pPath = QString::fromUtf8(pdf.readAllStandardOutput()).trimmed();
    // Handed on unchanged, so the program's exit codes must have the same meaning as those of
    // kestrix-cli; Report compares the result with EXIT_OK.
    return pdf.exitCode();
}

std::optional<QHash<QString, QString>> ReportCommand::NotApplicableOf(const QCommandLineParser& args, QTextStream& err)
{
    MandatoryFields::NotApplicable notApplicable;
    QString strError;
    for (const QString& strMark : args.values(kNotApplicable)) {
        // Each mark adds to the same collection. The first one that cannot be parsed ends the
        // command, so a mistyped field is not silently left out of the report.
        if (!MandatoryFields::Parse(strMark, notApplicable, strError)) {
            err << "--na: " << strError << '\n';
            return std::nullopt;
        }
    }
    return notApplicable;
}

std::optional<KeptPlanRun> ReportCommand::FindPlanRun(const QCommandLineParser& args)
{
    // Empty both without --journal and when the name is not that of a plan run; in the second case
    // Report goes on to look for a single run of that name.
    if (!args.isSet(CliOptions::kJournal))
        return std::nullopt;
    return KeptPlanRun::Find(PlanJournal::FolderIn(DataFolders::RunJournals()), args.value(CliOptions::kJournal));
}

QList<QCommandLineOption> ReportCommand::Options()
{
    // The header options are appended because Load applies them to the header, whichever source it
    // comes from.
    return QList<QCommandLineOption>{
               QCommandLineOption(CliOptions::kOut,
                                  QStringLiteral("Write the workbook to PATH, which must not exist, and open nothing. "
                                                 "Without it (and without --pdf) the workbook is a new file in the "
                                                 "documents folder, opened with the desktop's application."),
                                  QStringLiteral("PATH")),
               QCommandLineOption(kPdf,
                                  QStringLiteral("Write the report document (PDF/A) to PATH, which must not exist. "
                                                 "It takes the next report number, which the journal of the run records (with --journal)."),
                                  QStringLiteral("PATH")),
               QCommandLineOption(kNotApplicable,
                                  QStringLiteral("Mark the blank header field FIELD (e.g. customer) as not applicable, "
                                                 "for REASON, which the document prints. May be repeated."),
                                  QStringLiteral("FIELD=REASON")),
               QCommandLineOption(kReissueReason,
                                  QStringLiteral("Why the document replaces the run's last one: it prints "
                                                 "\"Supersedes R-... because REASON\", and the journal records it."),
                                  QStringLiteral("TEXT")),
               QCommandLineOption(CliOptions::kJournal,
                                  QStringLiteral("The report of the kept run RUN (see journal list) in place of FILE, "
                                                 "with the header it ran with; of all its ports for a test plan's "
                                                 "run."),
                                  QStringLiteral("RUN")),
               QCommandLineOption(CliOptions::kMachine,
                                  QStringLiteral("Refuse a setting made for a machine type other than N (1 or 17)."),
                                  QStringLiteral("N"))}
           + HeaderOptions::Options();
}

std::optional<int> ReportCommand::Load(const QCommandLineParser& args, CKestrixDoc& doc, CTestProperty& header,
                                       std::optional<KeptRun>& run, QTextStream& err)
{
    if (args.isSet(CliOptions::kJournal)) {
        // Filled only for --journal, so Report can tell by it whether there are notes and an audit
        // to add. It is set before OpenRun, which needs an object to write to, and so stays set on
        // failure too.
        run.emplace();
        if (const std::optional<int> nFailed = OpenRun(args.value(CliOptions::kJournal), doc, header, *run, err))
            return nFailed;
    } else {
        // The file holds no judgements or comments: every step shows "------".
        if (const std::optional<int> nFailed = FileCommands::OpenDocument(args, doc, err))
            return nFailed;
        header = ReportHeaderSettings::Load();
    }
    // Applied last, so a header option on the command line wins over the kept run's header as well
    // as over the saved settings.
    header = HeaderOptions::Apply(args, header);
    return std::nullopt;
}

int ReportCommand::Report(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    if (const QString strProblem = UsageProblem(args); !strProblem.isEmpty()) {
        err << strProblem << '\n';
        return EXIT_USAGE;
    }
    if (args.isSet(kPdf)) {
        // Drops the program's name and the command: "kestrix-cli report --pdf P --journal R"
        // passes on "--pdf P --journal R". The other program thus reads the same options itself.
        const int nPdf = WritePdf(QCoreApplication::arguments().mid(2), err);
        // With --pdf alone the work is done here. With --out as well the workbook follows, but
        // only if the document was written.
        if (nPdf != EXIT_OK || !args.isSet(CliOptions::kOut))
            return nPdf;
    }
    // Has to come before Load, which would look the name up among the single runs.
    if (const std::optional<KeptPlanRun> plan = FindPlanRun(args))
        return WritePlanWorkbook(*plan, args.value(CliOptions::kOut), out, err);
    CKestrixDoc doc;
    CTestProperty header;
    std::optional<KeptRun> run;
    if (const std::optional<int> nFailed = Load(args, doc, header, run, err))
        return *nFailed;

    const std::optional<QHash<QString, QString>> notApplicable = NotApplicableOf(args, err);
    if (!notApplicable)
        return EXIT_USAGE;
    CReportWriter writer(doc.m_Setting, doc.m_listExecData, header);
    writer.SetNotApplicable(*notApplicable);
    if (run) {
        // The writer gets pointers into run, so run must stay alive and unchanged until the
        // workbook is saved. A report made from FILE has no run and goes without notes and audit.
        writer.SetNotes(&run->m_notes, run->m_criterion);
        writer.SetAudit(&run->m_audit, run->Name(), run->SealText());
    }
    return SaveWorkbook(writer, args.value(CliOptions::kOut), out, err);
}
