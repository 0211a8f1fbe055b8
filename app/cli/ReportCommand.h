#pragma once

#include <QCommandLineParser>
#include <QTextStream>

// kestrix-cli report: the test report workbook of a setting file.
namespace ReportCommand {

// report [--out PATH] [--machine N] FILE
int Report(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace ReportCommand
