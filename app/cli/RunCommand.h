#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

// kestrix-cli run: the steps of a setting file run on the instrument, as the
// execution dialog runs them, for lab scripts; or the ports of a test plan
// (a .ksp file), one after the other.
namespace RunCommand {

QList<QCommandLineOption> Options();

// run [--from N] [--yes] [--line-on] [--json] [--report PATH] [--no-report] [--no-journal]
//     [--resume | --no-resume] [--skip NAME=REASON] FILE
int Run(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace RunCommand
