#pragma once

#include <QString>

class QWidget;

// A widget's accessible name and description, told to screen readers only
// when they change: Qt tells them of every one set, the same or not, and
// values shown many times a second would drown out everything else.
namespace AccessibleNames {

void SetName(QWidget& widget, const QString& strName);
void SetDescription(QWidget& widget, const QString& strDescription);

} // namespace AccessibleNames
