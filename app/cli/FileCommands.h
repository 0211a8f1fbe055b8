#pragma once

#include <QCommandLineParser>
#include <QTextStream>
#include <cstdint>
#include <optional>

class CKestrixDoc;
struct CDocFileResult;

// kestrix-cli commands that write and read setting files as the program does.
namespace FileCommands {

// new [--machine N] [--force] FILE
int New(const QCommandLineParser& args, QTextStream& out, QTextStream& err);
// show [--machine N] FILE
int Show(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

// Reads the setting file of the arguments FILE and --machine N as show does.
// On failure, the program's message on err and the exit status.
std::optional<int> OpenDocument(const QCommandLineParser& args, CKestrixDoc& doc, QTextStream& err);
// The same for a file and a machine type that the setting must be made for, if any.
std::optional<int> OpenDocument(const QString& strPath, std::optional<uint32_t> machineType, CKestrixDoc& doc,
                                QTextStream& err);
// The exit status of a file refused (or read).
int ExitStatus(const CDocFileResult& result);

} // namespace FileCommands
