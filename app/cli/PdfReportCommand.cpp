#include "app/cli/PdfReportCommand.h"

#include "app/DataFolders.h"
#include "app/ReportNumbers.h"
#include "app/cli/ExitCode.h"
#include "app/cli/HeaderOptions.h"
#include "app/cli/ReportCommand.h"
#include "records/JournalFolder.h"
#include "records/JournalReader.h"
#include "records/KeptPlanRun.h"
#include "records/PlanJournal.h"
#include "records/RunRecord.h"
#include "report/MandatoryFields.h"
#include "report/PdfReportWriter.h"
#include "report/PlanPdfReport.h"
#include "report/ReportIssue.h"
#include "report/RunReportInput.h"

#include <QFileInfo>
#include <functional>

namespace {

int Refused(QTextStream& err, const QString& strPath, const QString& strReason)
{
    err << CReportResult::NotCreated(QFileInfo(strPath).absolutePath(), strReason).Message() << '\n';
    return EXIT_NOT_WRITTEN;
}

// A refused report takes no number.
std::optional<int> RefusedForBlanks(const CTestProperty& header, const PdfReportInput& input, const QString& strPath,
                                    QTextStream& err)
{
    if (const QStringList missing = MandatoryFields::Missing(header, input); !missing.isEmpty())
        return Refused(err, strPath, MandatoryFields::Refusal(missing));
    return std::nullopt;
}

// The run's journal, held from here until the report's number is recorded
// in it, so that no other record comes between; none, with the reason, when
// it cannot be written or changed since run was read. Another document's
// number recorded meanwhile changes nothing the report says but what it
// supersedes: run is read anew then.
std::unique_ptr<RunRecord> HoldJournal(KeptRun& run, CKestrixDoc& doc, CTestProperty& header, QString& strError)
{
    constexpr int kTries = 3;
    for (int nTry = 0; nTry < kTries; ++nTry) {
        auto pRecord = std::make_unique<RunRecord>(doc, header);
        if (!pRecord->ContinueJournal(run)) {
            QString strWhy = pRecord->ErrorString();
            if (strWhy.endsWith(u'.'))
                strWhy.chop(1); // the refusal ends the sentence
            strError = QStringLiteral("the run journal cannot be written: %1").arg(strWhy);
            return nullptr;
        }
        KeptRun now = JournalReader::Read(run.m_strPath);
        if (now.m_chain.Head() == run.m_chain.Head())
            return pRecord;
        if (run.m_chain.Seal().isEmpty() || now.m_chain.Seal() != run.m_chain.Seal())
            break;
        run = std::move(now);
    }
    strError = QStringLiteral("the run journal was written while the report was begun: issue it again");
    return nullptr;
}

// Records the number of a document written in a journal: the document is
// removed again when it cannot be.
using RecordIssue = std::function<CReportResult(const CReportResult& written)>;

// Numbers and writes the document, and records its number where there is
// a journal to. A document not written gives its number back.
int WriteDocument(PdfReportWriter& writer, const CTestProperty& header, PdfReportInput& input,
                  const RecordIssue& record, const QString& strPath, QTextStream& out, QTextStream& err)
{
    QString strError;
    if (!ReportNumbers::Identify(header.m_strReportPrefix, input, strError))
        return Refused(err, strPath, strError);
    input.issued = QDateTime::currentDateTime();
    CReportResult result = record(writer.CreateAt(strPath));
    if (!result.Saved() && !ReportNumbers::Withdraw(header.m_strReportPrefix, input.strNumber, strError))
        result.AddNote(strError);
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
    report.Input().strSupersedesReason = args.value(ReportCommand::kReissueReason).trimmed();
    if (!report.Problems().isEmpty())
        err << "Not in the report, their journals could not be read:\n" << report.Problems();
    if (report.IsEmpty()) {
        err << "The plan run " << plan.Name() << " has no port that ran: there is no report to write.\n";
        return EXIT_NOT_WRITTEN;
    }
    if (const std::optional<int> nRefused = RefusedForBlanks(report.Header(), report.Input(), strPath, err))
        return *nRefused;
    QString strError;
    const std::unique_ptr<PlanJournal> pJournal = PlanJournal::Hold(plan, strError);
    if (!pJournal)
        return Refused(err, strPath, strError);
    return WriteDocument(
        report.Writer(), report.Header(), report.Input(),
        [&](const CReportResult& written) {
            return RecordIssuedReport(*pJournal, plan.m_chain.Seal(), report.Input(), written);
        },
        strPath, out, err);
}

} // namespace

int PdfReportCommand::Write(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    PdfReportInput input;
    const std::optional<QHash<QString, QString>> notApplicable = ReportCommand::NotApplicableOf(args, err);
    if (!notApplicable)
        return EXIT_USAGE;
    input.notApplicable = *notApplicable;
    input.strSupersedesReason = args.value(ReportCommand::kReissueReason).trimmed();
    QString strError;
    if (const std::optional<KeptPlanRun> plan = ReportCommand::FindPlanRun(args))
        return WritePlan(args, *plan, input.notApplicable, out, err);
    CKestrixDoc doc;
    CTestProperty header;
    std::optional<KeptRun> run;
    if (const std::optional<int> nFailed = ReportCommand::Load(args, doc, header, run, err))
        return *nFailed;
    const QString strPath = args.value(ReportCommand::kPdf);
    if (run)
        AddRunToReportInput(*run, input);
    if (const std::optional<int> nRefused = RefusedForBlanks(header, input, strPath, err))
        return *nRefused;
    CTestProperty recordHeader = header;
    std::unique_ptr<RunRecord> pRecord;
    if (run) {
        pRecord = HoldJournal(*run, doc, recordHeader, strError);
        if (!pRecord)
            return Refused(err, strPath, strError);
        input.strSupersedes = run->m_audit.LastReportNumber();
    }
    PdfReportWriter writer(doc.m_Setting, doc.m_listExecData, header, input);
    if (run)
        writer.SetNotes(&run->m_notes, run->m_criterion);
    return WriteDocument(
        writer, header, input,
        [&](const CReportResult& written) { return pRecord ? RecordIssuedReport(*pRecord, input, written) : written; },
        strPath, out, err);
}
