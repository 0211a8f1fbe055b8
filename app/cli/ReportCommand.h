#pragma once

#include <QCommandLineParser>
#include <QTextStream>

// kestrix-cli report: the test report workbook of a setting file.
namespace ReportCommand {

// report [--out PATH] [--machine N] [header options] FILE
// report [--out PATH] [header options] --journal RUN
int Report(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace ReportCommand
