#pragma once

#include <QStringList>
#include <QTextStream>

// One subcommand of kestrix-cli: its arguments after the command name, and
// the streams to talk on. Returns the process exit status.
struct CliCommand {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};
