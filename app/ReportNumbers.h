#pragma once

#include <QString>

struct PdfReportInput;

// The numbers of issued reports: one sequence for the whole lab, kept in the
// program's settings, each number the prefix and four digits or more
// ("R-2026-0042" for the prefix "R-2026-"). The last number issued for a
// run is kept beside it, so that issuing again names the report it supersedes.
namespace ReportNumbers {

struct Issued {
    QString strNumber;
    QString strSupersedes; // empty for the run's first report
};

// Takes the next number of the sequence for the run strRun (empty: a
// report of a setting file, which supersedes nothing).
Issued Issue(const QString& strPrefix, const QString& strRun);

// Puts the next number, the one it supersedes and the program's name and
// version into the input of a report document.
void Identify(const QString& strPrefix, const QString& strRun, PdfReportInput& input);

} // namespace ReportNumbers
