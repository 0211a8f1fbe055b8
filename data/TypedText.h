#pragma once

#include <QString>

// Text a person types (names, serials, kinds, reasons, header fields): a tab,
// a line break or a bidirectional override in it would split a listing over
// lines or print its characters in another order than they were typed.
class TypedText
{
public:
    enum Lines { ONE_LINE, LINES_ALLOWED };

    // Why strText cannot be taken, naming its first such character ("holds
    // the character U+202E (right-to-left override)"); empty when it can.
    // Line breaks are taken where a text of several lines is meant.
    static QString Problem(const QString& strText, Lines lines = ONE_LINE);
    // "Serial holds the character U+0009 (tab)." or empty.
    static QString FieldProblem(const QString& strField, const QString& strText, Lines lines = ONE_LINE);
};
