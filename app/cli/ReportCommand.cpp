#include "app/cli/ReportCommand.h"

#include "app/cli/FileCommands.h"
#include "data/CKestrixDoc.h"
#include "exec/CReportWriter.h"
#include "exec/CTestProperty.h"
#include "exec/OpenWithDesktop.h"
#include "exec/ReportFolder.h"

// report [--out PATH] [--machine N] FILE
int ReportCommand::Report(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QStringList fileArgs = args;
    QString strOut;
    if (!fileArgs.isEmpty() && fileArgs.first() == QLatin1String("--out")) {
        strOut = fileArgs.value(1);
        if (strOut.isEmpty()) {
            err << "--out needs the path of the workbook to write\n";
            return FileCommands::kExitUsage;
        }
        fileArgs = fileArgs.mid(2);
    }
    CKestrixDoc doc;
    if (const std::optional<int> nFailed = FileCommands::OpenDocument(fileArgs, doc, err))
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
    return result.m_nCode == CReportResult::REPORT_NOT_CREATED ? kExitNotWritten : 0;
}
