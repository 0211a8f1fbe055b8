#pragma once

#include <QDateTime>
#include <QString>

// Where reports are saved and what their files are called.
namespace ReportFolder {

// "KESTRIX Reports" in the user's documents folder.
QString DefaultPath();

// "KESTRIX Report 2026-12-15 10-30-05.xlsx" for n = 1; " (n)" before the
// extension for the further names tried when that one is taken.
QString FileName(const QDateTime& time, int n);

} // namespace ReportFolder
