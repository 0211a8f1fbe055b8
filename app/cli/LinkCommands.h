#pragma once

#include <QCommandLineParser>
#include <QTextStream>

// kestrix-cli commands that talk to the instrument.
namespace LinkCommands {

int Search(const QCommandLineParser& args, QTextStream& out, QTextStream& err);
int Status(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace LinkCommands
