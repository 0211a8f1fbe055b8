// kestrix-cli: the program's instrument and file operations from a terminal.
#include "app/cli/CliCommand.h"
#include "app/cli/FileCommands.h"
#include "app/cli/LinkCommands.h"
#include "app/cli/ReportCommand.h"
#include "data/SafeFile.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

const CliCommand kCommands[] = {
    {"search", "search", "Search the serial ports for the instrument and name its model.", LinkCommands::Search},
    {"status", "status", "Search, then show the status byte, the error text and the test timer.",
     LinkCommands::Status},
    {"new", "new [--machine N] FILE", "Write a new setting file for machine type N (default 1).", FileCommands::New},
    {"show", "show [--machine N] FILE",
     "Show a setting file and its steps; with --machine, refuse another machine type.", FileCommands::Show},
    {"report", "report [--out PATH] FILE",
     "Write the test report of a setting file (--machine as for show), print its path; "
     "without --out it goes into the documents folder and opens.",
     ReportCommand::Report},
};

void PrintHelp(QTextStream& out)
{
    out << "Usage: kestrix-cli COMMAND [ARGUMENTS]\n\nCommands:\n";
    for (const CliCommand& command : kCommands)
        out << "  " << QString::fromLatin1(command.usage).leftJustified(34) << command.summary << "\n";
    out << "\nThe serial ports searched are the system's, in name order, or the\n"
           "colon-separated device paths in the environment variable KESTRIX_PORTS.\n"
           "Exit status: 0 success, 1 no instrument or a failed exchange, 2 bad usage.\n"
           "new and show: 1 not a KESTRIX setting file, 2 file version error,\n"
           "3 setting for another machine type, 4 truncated or damaged file,\n"
           "5 bad usage, 6 the file could not be opened, read or written;\n"
           "report: the same, and 7 the workbook could not be written.\n";
}

} // namespace

int main(int argc, char** argv)
{
    SafeFile::IgnoreFileSizeLimitSignal();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h" || args.first() == "help") {
        PrintHelp(args.isEmpty() ? err : out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const CliCommand& command : kCommands) {
        if (name == QLatin1String(command.name))
            return command.run(args, out, err);
    }
    err << "kestrix-cli: unknown command \"" << name << "\"\n\n";
    PrintHelp(err);
    return 2;
}
