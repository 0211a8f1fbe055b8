#pragma once

#include <QStringList>
#include <QTextStream>

// kestrix-cli report: the test report workbook of a setting file.
namespace ReportCommand {

// Beyond the exit statuses of the file commands: the workbook was not written.
inline constexpr int kExitNotWritten = 7;

int Report(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace ReportCommand
