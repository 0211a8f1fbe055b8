#pragma once

#include <QDateTime>
#include <QString>

// Where reports are saved and what their files are called.
namespace ReportFolder {

// "KESTRIX Reports" in the user's documents folder.
QString DefaultPath();

// "KESTRIX Report 2026-12-15 10-30-05.xlsx" for n = 1; " (n)" before the
// extension for the further names tried when that one is taken.
QString FileName(const QDateTime& time, int n, const QString& strExtension = QStringLiteral(".xlsx"));

// Why a report cannot be saved exactly at strPath, checked before anything
// is made; empty when it can. Saving is what guarantees that nothing is replaced.
QString TargetProblem(const QString& strPath);
QString AlreadyExists(const QString& strPath);

} // namespace ReportFolder
