#pragma once

#include <QString>

class QWidget;

// A widget's accessible name and description, told to screen readers only
// when they change: Qt tells them of every one set, the same or not, and
// values shown many times a second would drown out everything else.
namespace AccessibleNames {

void SetName(QWidget& widget, const QString& strName);
void SetDescription(QWidget& widget, const QString& strDescription);
// The form's fields and drop-downs carry their values whole in their
// descriptions, as they change: screen readers read a field's text short by
// a character or as "selected", and a drop-down's not at all.
void DescribeValues(QWidget& form);

} // namespace AccessibleNames
