#pragma once

#include <QCommandLineParser>
#include <QTextStream>

// kestrix-pdf: the report document of kestrix-cli report --pdf PATH, with
// the same arguments.
namespace PdfReportCommand {

int Write(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace PdfReportCommand
