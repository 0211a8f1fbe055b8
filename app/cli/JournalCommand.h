#pragma once

#include <QCommandLineParser>
#include <QTextStream>

// kestrix-cli journal: the runs kept in the run journals.
namespace JournalCommand {

// journal list
int Journal(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace JournalCommand
