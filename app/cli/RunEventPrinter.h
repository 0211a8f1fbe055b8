#pragma once

#include <QTextStream>

struct RunEvent;

// Prints run events as they come, one a line: their text for people, or
// JSON objects for programs. Every line is flushed at once, so a reader at
// the other end of a pipe sees each event when it happens.
class RunEventPrinter
{
public:
    enum Format { FORMAT_TEXT, FORMAT_JSON };

    RunEventPrinter(QTextStream& out, Format nFormat);

    // False when the line could not be written (a closed pipe, a full disk).
    bool Print(const RunEvent& event);
    // Why the last line could not be written.
    QString ErrorString() const;

private:
    QTextStream& m_out;
    const Format m_nFormat;
};
