#pragma once

#include "run/RunOperator.h"

#include <QStringList>
#include <deque>
#include <functional>

// The person at a run, scripted: answers questions in order (OK when nothing
// is scripted) and keeps every text shown.
class ScriptedOperator : public RunOperator
{
public:
    void Answer(bool bOk) { m_answers.push_back(bOk); }

    bool Confirm(const QString& strText) override
    {
        said << strText;
        if (whileShown)
            whileShown(strText);
        if (m_answers.empty())
            return true;
        const bool bOk = m_answers.front();
        m_answers.pop_front();
        return bOk;
    }
    void Tell(const QString& strText) override
    {
        said << strText;
        if (whileShown)
            whileShown(strText);
    }

    QStringList said;
    // Called with every text while it is shown, as a person acts while a message is open.
    std::function<void(const QString&)> whileShown;

private:
    std::deque<bool> m_answers;
};
