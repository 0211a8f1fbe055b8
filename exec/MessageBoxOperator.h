#pragma once

#include "run/RunOperator.h"

// The person at the execution dialog, asked and told through message boxes.
class MessageBoxOperator : public RunOperator
{
public:
    bool Confirm(const QString& strText) override;
    void Tell(const QString& strText) override;
};
