#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

// The options whose values a person types (names, serials, kinds, reasons,
// header fields): refused whole when one holds a control or bidirectional
// override character, before anything is done with them.
class TypedOptions
{
public:
    // "--customer holds the character U+202E (right-to-left override)", or empty.
    static QString Problem(const QCommandLineParser& args, const QList<QCommandLineOption>& options);
};
