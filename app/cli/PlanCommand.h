#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

// kestrix-cli plan: test plans made, extended and shown from a terminal.
namespace PlanCommand {

QList<QCommandLineOption> Options();

// plan new FILE [--machine N] [--title T] [--eut-model M] [--eut-serial S] [--criterion A|B|C] [--force]
// plan add-port FILE --name NAME --kind ac|dc|pe|signal --level 1|2|3|4|X [--kv KV] [--frequency 5|100]
//                    [--coupling cdn:LINES|clamp] [--criterion A|B|C] [--time SECONDS]
// plan show FILE
int Plan(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace PlanCommand
