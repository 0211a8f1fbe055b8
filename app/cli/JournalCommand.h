#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

// kestrix-cli journal: the runs kept in the run journals.
namespace JournalCommand {

QList<QCommandLineOption> Options();
// journal list | verify RUN [--seal HEX] | approve RUN --by NAME
int Journal(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace JournalCommand
