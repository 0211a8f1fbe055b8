#pragma once

#include <QString>

// The person at the run: the execution dialog answers through message boxes,
// kestrix-cli through the terminal, tests through a script.
class RunOperator
{
public:
    virtual ~RunOperator() = default;

    // A question with OK and Cancel; true for OK.
    virtual bool Confirm(const QString& strText) = 0;
    // A message with OK.
    virtual void Tell(const QString& strText) = 0;
};
