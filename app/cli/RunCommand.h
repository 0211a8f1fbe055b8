#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

// kestrix-cli run: the steps of a setting file run on the instrument, as the
// execution dialog runs them, for lab scripts.
namespace RunCommand {

QList<QCommandLineOption> Options();

// run [--from N] [--yes] [--line-on] [--json] [--report PATH] [--no-report] [--no-journal]
//     [--resume | --no-resume] FILE
int Run(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace RunCommand
