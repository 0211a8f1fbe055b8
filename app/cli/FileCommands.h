#pragma once

#include <QStringList>
#include <QTextStream>

// kestrix-cli commands that write and read setting files as the program does.
namespace FileCommands {

// Exit statuses beyond the refusals 1 to 3 of the load results.
inline constexpr int kExitDamaged = 4;
inline constexpr int kExitUsage = 5;
inline constexpr int kExitFileError = 6;

int New(const QStringList& args, QTextStream& out, QTextStream& err);
int Show(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace FileCommands
