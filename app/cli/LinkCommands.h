#pragma once

#include <QStringList>
#include <QTextStream>

// kestrix-cli commands that talk to the instrument.
namespace LinkCommands {

int Search(const QStringList& args, QTextStream& out, QTextStream& err);
int Status(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace LinkCommands
