#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

// kestrix-cli journal: the runs kept in the run journals.
namespace JournalCommand {

QList<QCommandLineOption> Options();
// journal list | verify RUN [--seal HEX] | show RUN | approve RUN --by NAME
// (RUN may be a plan run for verify and show)
int Journal(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace JournalCommand
