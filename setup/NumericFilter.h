#pragma once

#include <QString>

// The filter of every numeric edit of the setup screens: only digits and one
// decimal point stay, so signs, letters, blanks and units cannot be typed.
// A second point typed (the one just before nCaret) replaces the first.
QString FilterNumericText(const QString& strText, int nCaret);

// Where the caret goes once strText became strFiltered: it stays when the
// text before it is unchanged, else it moves back by the character removed.
int FilteredCaret(const QString& strText, const QString& strFiltered, int nCaret);
