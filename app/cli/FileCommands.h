#pragma once

#include <QStringList>
#include <QTextStream>
#include <optional>

class CKestrixDoc;

// kestrix-cli commands that write and read setting files as the program does.
namespace FileCommands {

// Exit statuses beyond the refusals 1 to 3 of the load results.
inline constexpr int kExitDamaged = 4;
inline constexpr int kExitUsage = 5;
inline constexpr int kExitFileError = 6;

int New(const QStringList& args, QTextStream& out, QTextStream& err);
int Show(const QStringList& args, QTextStream& out, QTextStream& err);

// Reads the setting file of the arguments [--machine N] FILE as show does.
// On failure, the program's message on err and the exit status.
std::optional<int> OpenDocument(const QStringList& args, CKestrixDoc& doc, QTextStream& err);

} // namespace FileCommands
