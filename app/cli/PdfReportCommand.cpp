#include "app/cli/PdfReportCommand.h"

#include "app/ReportNumbers.h"
#include "app/cli/ExitCode.h"
#include "app/cli/ReportCommand.h"
#include "report/MandatoryFields.h"
#include "report/PdfReportWriter.h"
#include "report/RunReportInput.h"

#include <QFileInfo>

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
    if (const QStringList missing = MandatoryFields::Missing(header, input.notApplicable); !missing.isEmpty()) {
        err << CReportResult::NotCreated(QFileInfo(strPath).absolutePath(), MandatoryFields::Refusal(missing)).Message()
            << '\n';
        return EXIT_NOT_WRITTEN;
    }
    if (run)
        AddRunToReportInput(*run, input);
    ReportNumbers::Identify(header.m_strReportPrefix, input.strRunName, input);
    input.issued = QDateTime::currentDateTime();

    PdfReportWriter writer(doc.m_Setting, doc.m_listExecData, header, input);
    if (run)
        writer.SetNotes(&run->m_notes, run->m_criterion);
    const CReportResult result = writer.CreateAt(strPath);
    if (result.Saved())
        out << result.m_strPath << '\n';
    if (!result.Message().isEmpty())
        err << result.Message() << '\n';
    return result.Saved() ? EXIT_OK : EXIT_NOT_WRITTEN;
}
