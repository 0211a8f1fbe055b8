#include "app/cli/PdfReportCommand.h"

#include "app/DataFolders.h"
#include "app/ReportNumbers.h"
#include "app/cli/CliCommand.h"
#include "app/cli/ExitCode.h"
#include "app/cli/HeaderOptions.h"
#include "app/cli/ReportCommand.h"
#include "records/JournalFolder.h"
#include "records/KeptPlanRun.h"
#include "records/PlanJournal.h"
#include "report/MandatoryFields.h"
#include "report/PdfReportWriter.h"
#include "report/PlanPdfReport.h"
#include "report/RunReportInput.h"

#include <QFileInfo>

namespace {

// A refused report takes no number.
int WriteDocument(PdfReportWriter& writer, const CTestProperty& header, const QString& strRun, PdfReportInput& input,
                  const QString& strPath, QTextStream& out, QTextStream& err)
{
    if (const QStringList missing = MandatoryFields::Missing(header, input.notApplicable); !missing.isEmpty()) {
        err << CReportResult::NotCreated(QFileInfo(strPath).absolutePath(), MandatoryFields::Refusal(missing)).Message()
            << '\n';
        return EXIT_NOT_WRITTEN;
    }
    ReportNumbers::Identify(header.m_strReportPrefix, strRun, input);
    input.issued = QDateTime::currentDateTime();
    const CReportResult result = writer.CreateAt(strPath);
    if (result.Saved())
        out << result.m_strPath << '\n';
    if (!result.Message().isEmpty())
        err << result.Message() << '\n';
    return result.Saved() ? EXIT_OK : EXIT_NOT_WRITTEN;
}

// The document of a test plan's run: its ports, each from its run journal;
// the header options change the front's header.
int WritePlan(const QCommandLineParser& args, const KeptPlanRun& plan, const QHash<QString, QString>& notApplicable,
              QTextStream& out, QTextStream& err)
{
    const QString strPath = args.value(ReportCommand::kPdf);
    PlanPdfReport report(plan, JournalFolder(DataFolders::RunJournals()), notApplicable);
    report.Header() = HeaderOptions::Apply(args, report.Header());
    if (!report.Problems().isEmpty())
        err << "Not in the report, their journals could not be read:\n" << report.Problems();
    if (report.IsEmpty()) {
        err << "The plan run " << plan.Name() << " has no port that ran: there is no report to write.\n";
        return EXIT_NOT_WRITTEN;
    }
    return WriteDocument(report.Writer(), report.Header(), plan.Name(), report.Input(), strPath, out, err);
}

} // namespace

int PdfReportCommand::Write(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    PdfReportInput input;
    QString strError;
    for (const QString& strMark : args.values(ReportCommand::kNotApplicable)) {
        if (!MandatoryFields::Parse(strMark, input.notApplicable, strError)) {
            err << "--na: " << strError << '\n';
            return EXIT_USAGE;
        }
    }
    if (const std::optional<KeptPlanRun> plan = ReportCommand::FindPlanRun(args))
        return WritePlan(args, *plan, input.notApplicable, out, err);
    CKestrixDoc doc;
    CTestProperty header;
    std::optional<KeptRun> run;
    if (const std::optional<int> nFailed = ReportCommand::Load(args, doc, header, run, err))
        return *nFailed;
    PdfReportWriter writer(doc.m_Setting, doc.m_listExecData, header, input);
    if (run) {
        AddRunToReportInput(*run, input);
        writer.SetNotes(&run->m_notes, run->m_criterion);
    }
    return WriteDocument(writer, header, input.strRunName, input, args.value(ReportCommand::kPdf), out, err);
}
