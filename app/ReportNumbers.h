#pragma once

#include <QString>

struct PdfReportInput;

// The numbers of issued reports: one sequence for the whole lab, kept in the
// program's settings, each number the prefix and four digits or more
// ("R-2026-0042" for the prefix "R-2026-"). What a report supersedes is the
// run journal's to tell, not the sequence's.
namespace ReportNumbers {

// How long a number waits for another program taking one.
inline constexpr int kLockWaitMs = 2000;

// Takes the next number of the sequence; empty, with the reason, when the
// sequence cannot be kept (a number not kept would be issued again) or
// another program holds it too long.
QString Issue(const QString& strPrefix, QString& strError);
// A number that was not issued after all (its report was refused or not
// written) goes back to the sequence when no later one was taken, so that
// the lab's numbers keep no gap. False, with the reason, when it should go
// back and could not.
bool Withdraw(const QString& strPrefix, const QString& strNumber, QString& strError);

// Puts the next number and the program's name and version into the input
// of a report document; false, with the reason, as Issue.
bool Identify(const QString& strPrefix, PdfReportInput& input, QString& strError);

} // namespace ReportNumbers
