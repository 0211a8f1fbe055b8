#include "app/cli/PdfReportCommand.h"

#include "app/ReportNumbers.h"
#include "app/cli/ExitCode.h"
#include "app/cli/ReportCommand.h"
#include "records/JournalReader.h"
#include "records/RunRecord.h"
#include "report/MandatoryFields.h"
#include "report/PdfReportWriter.h"
#include "report/ReportIssue.h"
#include "report/RunReportInput.h"

#include <QFileInfo>

namespace {

int Refused(QTextStream& err, const QString& strPath, const QString& strReason)
{
    err << CReportResult::NotCreated(QFileInfo(strPath).absolutePath(), strReason).Message() << '\n';
    return EXIT_NOT_WRITTEN;
}

// The run's journal, held from here until the report's number is recorded
// in it, so that no other record comes between; none, with the reason, when
// it cannot be written or changed since run was read.
std::unique_ptr<RunRecord> HoldJournal(const KeptRun& run, CKestrixDoc& doc, CTestProperty& header, QString& strError)
{
    auto pRecord = std::make_unique<RunRecord>(doc, header);
    if (!pRecord->ContinueJournal(run)) {
        QString strWhy = pRecord->ErrorString();
        if (strWhy.endsWith(u'.'))
            strWhy.chop(1); // the refusal ends the sentence
        strError = QStringLiteral("the run journal cannot be written: %1").arg(strWhy);
        return nullptr;
    }
    if (JournalReader::Read(run.m_strPath).m_chain.Head() != run.m_chain.Head()) {
        strError = QStringLiteral("the run journal was written while the report was begun: issue it again");
        return nullptr;
    }
    return pRecord;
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
    CKestrixDoc doc;
    CTestProperty header;
    std::optional<KeptRun> run;
    if (const std::optional<int> nFailed = ReportCommand::Load(args, doc, header, run, err))
        return *nFailed;
    const QString strPath = args.value(ReportCommand::kPdf);
    // A refused report takes no number.
    if (const QStringList missing = MandatoryFields::Missing(header, input.notApplicable); !missing.isEmpty())
        return Refused(err, strPath, MandatoryFields::Refusal(missing));
    CTestProperty recordHeader = header;
    std::unique_ptr<RunRecord> pRecord;
    if (run) {
        pRecord = HoldJournal(*run, doc, recordHeader, strError);
        if (!pRecord)
            return Refused(err, strPath, strError);
        AddRunToReportInput(*run, input);
        input.strSupersedes = run->m_audit.LastReportNumber();
    }
    if (!ReportNumbers::Identify(header.m_strReportPrefix, input, strError))
        return Refused(err, strPath, strError);
    input.issued = QDateTime::currentDateTime();

    PdfReportWriter writer(doc.m_Setting, doc.m_listExecData, header, input);
    if (run)
        writer.SetNotes(&run->m_notes, run->m_criterion);
    CReportResult result = writer.CreateAt(strPath);
    if (pRecord)
        result = RecordIssuedReport(*pRecord, input, result);
    if (!result.Saved())
        ReportNumbers::Withdraw(header.m_strReportPrefix, input.strNumber);
    if (result.Saved())
        out << result.m_strPath << '\n';
    if (!result.Message().isEmpty())
        err << result.Message() << '\n';
    return result.Saved() ? EXIT_OK : EXIT_NOT_WRITTEN;
}
