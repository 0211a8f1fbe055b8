#include "app/cli/ReportCommand.h"

#include "app/cli/CliCommand.h"
#include "app/cli/ExitCode.h"
#include "app/cli/FileCommands.h"
#include "data/CKestrixDoc.h"
#include "exec/CReportWriter.h"
#include "exec/CTestProperty.h"
#include "exec/OpenWithDesktop.h"
#include "exec/ReportFolder.h"

int ReportCommand::Report(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    const QString strOut = args.value(CliOptions::kOut);
    if (args.isSet(CliOptions::kOut) && strOut.isEmpty()) {
        err << "--out needs the path of the workbook to write\n";
        return EXIT_USAGE;
    }
    CKestrixDoc doc;
    if (const std::optional<int> nFailed = FileCommands::OpenDocument(args, doc, err))
        return *nFailed;

    // The file holds no judgements or comments: every step shows "------".
    const CTestProperty property;
    CReportWriter writer(doc.m_Setting, doc.m_listExecData, property);
    const CReportResult result = strOut.isEmpty()
        ? writer.CreateInFolder(ReportFolder::DefaultPath(), QDateTime::currentDateTime(), OpenWithDesktop)
        : writer.CreateAt(strOut);
    if (result.m_nCode != CReportResult::REPORT_NOT_CREATED)
        out << result.m_strPath << '\n';
    if (!result.Message().isEmpty())
        err << result.Message() << '\n';
    return result.m_nCode == CReportResult::REPORT_NOT_CREATED ? EXIT_NOT_WRITTEN : EXIT_OK;
}
