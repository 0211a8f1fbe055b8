#pragma once

#include <QString>

class QWidget;

// The open and save dialogs for setting files (open also for test plans);
// an empty name when cancelled.
namespace FileDialogs {

inline constexpr char kFilter[] = "KESTRIX Setting Files (*.ksx)";
inline constexpr char kPlanFilter[] = "KESTRIX Test Plans (*.ksp)";

QString OpenFileName(QWidget* pParent);
QString SaveFileName(QWidget* pParent, const QString& strSuggested);

} // namespace FileDialogs
