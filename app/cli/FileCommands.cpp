#include "app/cli/FileCommands.h"

#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "data/MachineType.h"

#include <optional>

namespace {

struct FileArguments {
    std::optional<uint32_t> machineType;
    QString strPath;
};

// [--machine N] FILE
std::optional<FileArguments> ParseArguments(QStringList args, QTextStream& err)
{
    FileArguments parsed;
    if (!args.isEmpty() && args.first() == QLatin1String("--machine")) {
        bool bNumber = false;
        const uint ulMachineType = args.value(1).toUInt(&bNumber);
        if (!bNumber) {
            err << "--machine needs a machine type number (1 or 17)\n";
            return std::nullopt;
        }
        parsed.machineType = ulMachineType;
        args = args.mid(2);
    }
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "expected [--machine N] FILE\n";
        return std::nullopt;
    }
    parsed.strPath = args.first();
    return parsed;
}

int ExitStatus(const CDocFileResult& result)
{
    return result.m_nCode == CDocFileResult::DOC_FILE_ERROR ? FileCommands::kExitFileError : int(result.m_nCode);
}

void PrintDocument(CKestrixDoc& doc, QTextStream& out)
{
    for (int nItem = ITEM_POLARITY; nItem <= ITEM_ANGLE; ++nItem)
        out << GetItemTitle(nItem) << '\t' << doc.m_Setting.GetItemText(nItem) << '\n';
    out << "Steps\t" << doc.m_listExecData.size() << '\n';
    qsizetype nStep = 0;
    for (const CExecData& step : doc.m_listExecData) {
        out << ++nStep;
        for (int nItem = ITEM_POLARITY; nItem <= ITEM_ANGLE; ++nItem)
            out << '\t' << step.GetItemText(nItem);
        out << '\n';
    }
}

} // namespace

int FileCommands::New(const QStringList& args, QTextStream&, QTextStream& err)
{
    const std::optional<FileArguments> parsed = ParseArguments(args, err);
    if (!parsed)
        return kExitUsage;
    CKestrixDoc doc;
    doc.OnNewDocument(parsed->machineType.value_or(MachineType::Lux), 0);
    const CDocFileResult result = doc.SaveFile(parsed->strPath);
    if (!result.Ok())
        err << result.m_strMessage << '\n';
    return ExitStatus(result);
}

// Without --machine a file of any machine type is read: the machine check
// comes only after the whole file has been read.
std::optional<int> FileCommands::OpenDocument(const QStringList& args, CKestrixDoc& doc, QTextStream& err)
{
    const std::optional<FileArguments> parsed = ParseArguments(args, err);
    if (!parsed)
        return kExitUsage;
    const CDocFileResult result = doc.OpenFile(parsed->strPath, parsed->machineType.value_or(0));
    const bool bAnyMachine = !parsed->machineType && result.m_nCode == CDocFileResult::DOC_OTHER_MACHINE;
    if (!result.Ok() && !bAnyMachine) {
        err << result.m_strMessage << '\n';
        return ExitStatus(result);
    }
    return std::nullopt;
}

int FileCommands::Show(const QStringList& args, QTextStream& out, QTextStream& err)
{
    CKestrixDoc doc;
    if (const std::optional<int> nFailed = OpenDocument(args, doc, err))
        return *nFailed;
    PrintDocument(doc, out);
    return 0;
}
