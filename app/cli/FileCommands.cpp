/*
 * Writes new setting files and prints existing ones for the command line. Both commands first turn
 * the arguments into FileArguments, then let CKestrixDoc do the file work and translate its result
 * with ExitStatus. Show goes through OpenDocument, whose second form takes a path and a machine
 * type instead of arguments. Failures are told on the error stream, so the output holds only the
 * setting.
 */
#include "app/cli/FileCommands.h"

#include "app/cli/CliCommand.h"
#include "app/cli/ExitCode.h"
#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "data/MachineType.h"
#include "data/NumberText.h"

#include <QFileInfo>
#include <optional>

namespace {

struct FileArguments {
    // Empty when --machine was not given, which New and OpenDocument treat differently: a default
    // type in the one, any type in the other.
    std::optional<uint32_t> machineType;
    QString strPath;
};

// FILE and --machine N, parsed already; only the machine type is left to check.
std::optional<FileArguments> FileArgumentsOf(const QCommandLineParser& args, QTextStream& err)
{
    FileArguments parsed;
    parsed.strPath = args.positionalArguments().value(0);
    if (args.isSet(CliOptions::kMachine)) {
        bool bNumber = false;
        parsed.machineType = args.value(CliOptions::kMachine).toUInt(&bNumber);
        // Without this test a text such as "abc" would go on as machine type 0.
        if (!bNumber) {
            err << "--machine needs a machine type number (1 or 17)\n";
            return std::nullopt;
        }
    }
    return parsed;
}

// A setting can hold hundreds of thousands of steps: their lines go out as
// bytes, a block at a time, past the text stream.
void PrintSteps(const CExecList& steps, QIODevice& device)
{
    constexpr size_t kBlock = 1 << 16;
    std::string lines;
    // The size is tested only after a full line is in, so the buffer can pass kBlock by up to a
    // line; the extra 1024 bytes leave room for that without a reallocation.
    lines.reserve(kBlock + 1024);
    qint64 nStep = 0;
    for (const CExecData& step : steps) {
        AppendInteger(lines, ++nStep);
        for (int nItem = ITEM_POLARITY; nItem <= ITEM_ANGLE; ++nItem) {
            lines += '\t';
            step.AppendItemText(nItem, lines);
        }
        lines += '\n';
        if (lines.size() >= kBlock) {
            device.write(lines.data(), qint64(lines.size()));
            lines.clear();
        }
    }
    // Writes the lines since the last full block; without this a setting whose lines stay below
    // kBlock bytes would print no steps.
    device.write(lines.data(), qint64(lines.size()));
}

void PrintDocument(CKestrixDoc& doc, QTextStream& out)
{
    for (int nItem = ITEM_POLARITY; nItem <= ITEM_ANGLE; ++nItem)
        out << GetItemTitle(nItem) << '\t' << doc.m_Setting.GetItemText(nItem) << '\n';
    out << "Steps\t" << doc.m_listExecData.size() << '\n';
    // PrintSteps writes straight to the device, so text still buffered in the stream would come
    // out after the steps. The stream must have a device: one over a QString has none.
    out.flush();
    PrintSteps(doc.m_listExecData, *out.device());
}

} // namespace

int FileCommands::ExitStatus(const CDocFileResult& result)
{
    switch (result.m_nCode) {
    case CDocFileResult::DOC_OK:
        return EXIT_OK;
    case CDocFileResult::DOC_NOT_OUR_FILE:
        return EXIT_NOT_OUR_FILE;
    case CDocFileResult::DOC_VERSION_ERROR:
        return EXIT_VERSION_ERROR;
    case CDocFileResult::DOC_OTHER_MACHINE:
        return EXIT_OTHER_MACHINE;
    case CDocFileResult::DOC_DAMAGED:
        return EXIT_DAMAGED;
    case CDocFileResult::DOC_FILE_ERROR:
        // Shares the return below, so a code that the switch does not name is also told as a file
        // error.
        break;
    }
    return EXIT_FILE_ERROR;
}

int FileCommands::New(const QCommandLineParser& args, QTextStream&, QTextStream& err)
{
    const std::optional<FileArguments> parsed = FileArgumentsOf(args, err);
    if (!parsed)
        return EXIT_USAGE;
    if (QFileInfo::exists(parsed->strPath) && !args.isSet(CliOptions::kForce)) {
        err << parsed->strPath << " already exists; --force replaces it\n";
        return EXIT_FILE_ERROR;
    }
    CKestrixDoc doc;
    doc.OnNewDocument(parsed->machineType.value_or(MachineType::Lux), 0);
    const CDocFileResult result = doc.SaveFile(parsed->strPath);
    if (!result.Ok())
        err << result.m_strMessage << '\n';
    return ExitStatus(result);
}

// Without --machine a file of any machine type is read: the machine check
// comes only after the whole file has been read.
std::optional<int> FileCommands::OpenDocument(const QCommandLineParser& args, CKestrixDoc& doc, QTextStream& err)
{
    const std::optional<FileArguments> parsed = FileArgumentsOf(args, err);
    if (!parsed)
        return EXIT_USAGE;
    return OpenDocument(parsed->strPath, parsed->machineType, doc, err);
}

std::optional<int> FileCommands::OpenDocument(const QString& strPath, std::optional<uint32_t> machineType,
                                              CKestrixDoc& doc, QTextStream& err)
{
    const CDocFileResult result = doc.OpenFile(strPath, machineType.value_or(0));
    // DOC_OTHER_MACHINE is a refusal only when a type was asked for: --machine 1 on a file for
    // type 17 fails, while the same file without --machine is read.
    const bool bAnyMachine = !machineType && result.m_nCode == CDocFileResult::DOC_OTHER_MACHINE;
    if (!result.Ok() && !bAnyMachine) {
        err << result.m_strMessage << '\n';
        return ExitStatus(result);
    }
    return std::nullopt;
}

int FileCommands::Show(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    CKestrixDoc doc;
    if (const std::optional<int> nFailed = OpenDocument(args, doc, err))
        return *nFailed;
    PrintDocument(doc, out);
    return EXIT_OK;
}
