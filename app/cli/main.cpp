// kestrix-cli: the program's instrument and file operations from a terminal.
#include "app/AppInfo.h"
#include "app/TerminationSignals.h"
#include "app/cli/CliCommand.h"
#include "app/cli/ExitCode.h"
#include "app/cli/FileCommands.h"
#include "app/cli/HeaderOptions.h"
#include "app/cli/JournalCommand.h"
#include "app/cli/JudgeCommand.h"
#include "app/cli/LinkCommands.h"
#include "app/cli/PlanCommand.h"
#include "app/cli/RegisterCommands.h"
#include "app/cli/ReportCommand.h"
#include "app/cli/RunCommand.h"
#include "app/cli/RunEvent.h"
#include "app/cli/TypedOptions.h"
#include "data/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral("kestrix-cli");

// The description comes from the caller because the same option sets the type in one command and
// checks it in another.
QCommandLineOption MachineOption(const QString& strDescription)
{
    return {CliOptions::kMachine, strDescription, QStringLiteral("N")};
}

// This table drives the help, the parsing and the dispatch, so a new command needs just an entry
// here. It is built at the first call, which main makes after creating the QCoreApplication, and
// lives until the process ends, so references to its entries stay valid. After the function to run
// come the optional fields: the help for the positional arguments, a function giving more help,
// and the largest number of positional arguments.
const QList<CliCommand>& Commands()
{
    static const QString strRefuseOther =
        QStringLiteral("Refuse a setting made for a machine type other than N (1 or 17).");
    static const QList<CliCommand> commands = {
        {"search", "", "Search the serial ports for the instrument and name its model.", {}, LinkCommands::Search},
        {"status", "", "Search, then show the status byte, the error text and the test timer.", {},
         LinkCommands::Status},
        {"new", "FILE", "Write a new setting file as the program saves one.",
         {MachineOption(QStringLiteral("The machine type of the setting, 1 or 17 (default 1).")),
          QCommandLineOption(CliOptions::kForce, QStringLiteral("Replace FILE if it exists."))},
         FileCommands::New},
        {"show", "FILE", "Show a setting file and its steps, one per line, separated by tabs.",
         {MachineOption(strRefuseOther)}, FileCommands::Show},
        {"report", "[FILE]",
         "Write the test report workbook of a setting file, or of a kept run with its judgements and comments, "
         "or its report document, and print their paths.",
         ReportCommand::Options(),
         ReportCommand::Report},
        {"run", "FILE",
         "Run the steps of a setting file, or the ports of a test plan (.ksp) one after the other, on the "
         "instrument, print each event, then write the report.",
         RunCommand::Options(), RunCommand::Run, "The setting file, or the test plan.", RunEvent::Help},
        {"plan", "ACTION FILE",
         "Make a test plan (new), add a port to it from the standard's presets (add-port), or show it (show).",
         PlanCommand::Options(), PlanCommand::Plan, "new, add-port or show, then the plan file (.ksp)."},
        {"journal", "list|verify RUN|show RUN|approve RUN",
         "List the runs and test plan runs kept in the journals (name, start, file, steps done, outcome, seal), "
         "verify the seal of one, show one, or approve a finished run.",
         JournalCommand::Options(), JournalCommand::Journal,
         "list: the runs kept; verify RUN: check its chain and seal (a plan run's with those of its ports' runs); "
         "show RUN: a run, or a plan run with its ports; approve RUN: approve it.",
         nullptr, 2},
        {"judge", "RUN",
         "Record what was observed of one step of a kept run, or its judgement, as the judgement dialog does.",
         JudgeCommand::Options(), JudgeCommand::Judge, "The kept run (see journal list)."},
        {"people", "list|add NAME|remove NAME", "List, add or remove the lab's people, who perform and approve runs.",
         RegisterCommands::PeopleOptions(), RegisterCommands::People, "list, add NAME or remove NAME.", nullptr, 2},
        {"equipment", "list|add|remove SERIAL",
         "List, add or remove the lab's equipment (networks, clamps, attenuators) with its calibration due date.",
         RegisterCommands::EquipmentOptions(), RegisterCommands::Equipment, "list, add, or remove SERIAL.", nullptr,
         2},
    };
    return commands;
}

// Builds the one-line usage from the table entry, so the help and the error messages agree with
// what is parsed. Every option is shown in brackets; a command with neither options nor arguments,
// such as search, gives just its name.
QString Synopsis(const CliCommand& command)
{
    QString strSynopsis = QLatin1String(command.name);
    for (const QCommandLineOption& option : command.options) {
        // A flag has an empty value name and is shown without a value.
        const QString strValue = option.valueName().isEmpty() ? QString() : u' ' + option.valueName();
        strSynopsis += QStringLiteral(" [--%1%2]").arg(option.names().first(), strValue);
    }
    if (*command.positional)
        strSynopsis += u' ' + QLatin1String(command.positional);
    return strSynopsis;
}

// The caller chooses the stream: help that was asked for goes to the output, help after a mistake
// to the messages.
void PrintHelp(QTextStream& out)
{
    out << "Usage: " << kProgram << " COMMAND [ARGUMENTS]\n"
        << "  or:  " << kProgram << " COMMAND --help\n\nCommands:\n";
    for (const CliCommand& command : Commands())
        out << "  " << Synopsis(command) << "\n      " << command.summary << "\n";
    out << "\nThe serial ports searched are the system's, in name order, or the\n"
           "colon-separated device paths in the environment variable KESTRIX_PORTS.\n"
           "\nExit status:\n";
    // The width of 2 right-aligns the status, so one-digit and two-digit numbers keep the texts in
    // one column.
    for (const ExitCodeInfo& info : kExitCodes)
        out << QStringLiteral("  %1  %2\n").arg(int(info.code), 2).arg(QLatin1String(info.text));
}

// Qt's help starts with a usage line naming the program's path; ours names the command.
QString CommandHelp(const CliCommand& command, const QCommandLineParser& parser)
{
    const QString strQtHelp = parser.helpText();
    // Everything after the first line break of Qt's text is kept. Were there no line break,
    // indexOf would give -1 and mid(0) would keep the whole text.
    QString strHelp = QStringLiteral("Usage: %1 %2\n").arg(kProgram, Synopsis(command))
                      + strQtHelp.mid(strQtHelp.indexOf(u'\n') + 1);
    if (command.moreHelp)
        strHelp += u'\n' + command.moreHelp();
    return strHelp;
}

// What is wrong with the arguments of a command parsed without error.
QString PositionalError(const CliCommand& command, const QStringList& positional)
{
    // A synopsis starting with a bracket, such as [FILE], accepts no argument or one; more than
    // one goes on to the checks below. An empty synopsis is fine here, since its first character
    // is the terminating null.
    if (command.positional[0] == '[' && positional.size() <= 1)
        return {};
    if (!*command.positional)
        return positional.isEmpty() ? QString() : QStringLiteral("unexpected argument: %1").arg(positional.first());
    // An action that may take an object; otherwise one argument for each word of the synopsis.
    if (command.nMaxPositional > 1) {
        // With a limit of 2, both "journal list" and "journal verify RUN" pass. Whether the action
        // is known and has the object it needs is not decided here.
        return !positional.isEmpty() && positional.size() <= command.nMaxPositional
            ? QString()
            : QStringLiteral("expected %1").arg(QLatin1String(command.positional));
    }
    // Words are counted by their spaces: "ACTION FILE" has one space and so needs two arguments,
    // "FILE" has none and needs one. A synopsis must therefore keep single spaces between its
    // words.
    const qsizetype nExpected = QLatin1String(command.positional).count(u' ') + 1;
    return positional.size() == nExpected
        ? QString()
        : QStringLiteral("expected %1%2").arg(nExpected == 1 ? "one " : "", QLatin1String(command.positional));
}

// Parses the arguments after the command's name and runs the command only when they pass every
// check. Its result is the process's exit status, unless the output later proves to be lost.
int Execute(const CliCommand& command, const QStringList& args, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(command.summary));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    parser.addOption(help);
    parser.addOptions(command.options);
    if (*command.positional)
        parser.addPositionalArgument(QLatin1String(command.positional), QLatin1String(command.positionalHelp));

    // parse() reports errors back, where process() would print them and end the program itself. It
    // skips the first entry as the program's name, so one is put in front.
    const bool bParsed = parser.parse(QStringList{kProgram} + args);
    // Help comes before the argument check, so "show --help" works without a FILE.
    if (bParsed && parser.isSet(help)) {
        out << CommandHelp(command, parser);
        return EXIT_OK;
    }
    QString strError = bParsed ? PositionalError(command, parser.positionalArguments()) : parser.errorText();
    // The typed values are looked at only once parsing and the argument count are in order, so one
    // error is shown at a time.
    if (strError.isEmpty())
        strError = TypedOptions::Problem(parser, command.options);
    if (!strError.isEmpty()) {
        err << kProgram << ' ' << command.name << ": " << strError << "\nUsage: " << kProgram << ' '
            << Synopsis(command) << '\n';
        return EXIT_USAGE;
    }
    return command.run(parser, out, err);
}

// The command named by the arguments, with its output and messages.
int RunCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList args = arguments.mid(1);
    // Taking the name out leaves args with just what the command itself parses. With no arguments
    // the name stays empty, matches no command and ends in the usage help below.
    const QString strName = args.isEmpty() ? QString() : args.takeFirst();
    if (strName == QLatin1String("--help") || strName == QLatin1String("-h") || strName == QLatin1String("help")) {
        PrintHelp(out);
        return EXIT_OK;
    }
    if (strName == QLatin1String("--version")) {
        out << kProgram << ' ' << AppInfo::kVersion << '\n';
        return EXIT_OK;
    }
    for (const CliCommand& command : Commands()) {
        if (strName == QLatin1String(command.name))
            return Execute(command, args, out, err);
    }
    // An empty name means no command was given; the help alone says enough then.
    if (!strName.isEmpty())
        err << kProgram << ": unknown command \"" << strName << "\"\n\n";
    PrintHelp(err);
    return EXIT_USAGE;
}

// What a command printed must have reached its reader (a full disk, a
// closed pipe): a command whose output was lost did not succeed.
int CheckedOutput(QFile& output, int nExit)
{
    // The write error is taken before the close, because it is the first cause and the one worth
    // showing.
    QString strError = output.error() == QFileDevice::NoError ? QString() : output.errorString();
    // Some write errors surface only at the close. The close stands first in the condition so that
    // it happens even when an error is already known; errno is read straight after it.
    if (::close(STDOUT_FILENO) != 0 && strError.isEmpty())
        strError = SafeFile::SystemError(errno);
    if (strError.isEmpty())
        return nExit;
    // Standard output is already closed here, so the message goes to standard error.
    QTextStream(stderr) << kProgram << ": the output could not be written: " << strError << '\n';
    // A command that failed keeps its own status; only a success is turned into a file error.
    return nExit == EXIT_OK ? EXIT_FILE_ERROR : nExit;
}

} // namespace

int main(int argc, char** argv)
{
    // A run catches termination signals from its very start.
    if (argc > 1 && std::strcmp(argv[1], "run") == 0) {
        // The raw argv is compared because this comes before the QCoreApplication and its argument
        // list exist. Without the handlers the run is refused rather than started.
        if (const QString strProblem = TerminationSignals::Install(EXIT_TEST_STOPPED); !strProblem.isEmpty()) {
            QTextStream(stderr) << kProgram << ": " << strProblem << "; the test is not run.\n";
            return EXIT_FILE_ERROR;
        }
    }
    SafeFile::IgnoreFileSizeLimitSignal();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgram);
    QCoreApplication::setApplicationVersion(QLatin1String(AppInfo::kVersion));
    // Written straight to the descriptor, so a failed write is seen with its reason.
    QFile output;
    output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    int nExit = EXIT_OK;
    {
        // The inner block matters: leaving it destroys the text stream, which flushes its buffer
        // into output. CheckedOutput must come after that, or the last text would be written to a
        // closed descriptor and its error missed.
        QTextStream out(&output);
        QTextStream err(stderr);
        nExit = RunCommandLine(app.arguments(), out, err);
    }
    return CheckedOutput(output, nExit);
}
