#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

// One subcommand of kestrix-cli. Its arguments are parsed with its own
// options and positional arguments before it runs; run returns an ExitCode.
struct CliCommand {
    const char* name;
    const char* positional; // "FILE", "[FILE]" when it may be left out, or "" for none
    const char* summary;
    QList<QCommandLineOption> options;
    int (*run)(const QCommandLineParser& args, QTextStream& out, QTextStream& err);
    const char* positionalHelp = "The setting file.";
    QString (*moreHelp)() = nullptr; // told by --help after the options
    int nMaxPositional = 1; // an action and its object: 2
};

// Options that several commands share.
namespace CliOptions {

inline const QString kMachine = QStringLiteral("machine");
inline const QString kOut = QStringLiteral("out");
inline const QString kForce = QStringLiteral("force");
inline const QString kJournal = QStringLiteral("journal");

} // namespace CliOptions
