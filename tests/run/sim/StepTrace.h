#pragma once

#include "run/CRunSequencer.h"

#include <map>
#include <optional>

// What happened to each step as the run went, in the order it happened:
// when it started and ended, how, and whether the EUT was failing at any
// moment of it and still at its end.
class StepTrace
{
public:
    struct Step {
        int nStarts = 0;
        std::optional<CRunSequencer::RunEnd> end;
        bool bEutFailed = false;     // at any moment from its start to its end
        bool bEutFailingAtEnd = false;
    };

    void Started(int nIndex, bool bEutFailing);
    void Ended(int nIndex, CRunSequencer::RunEnd nHow, bool bEutFailing);
    // The EUT began to fail now.
    void EutFailed();

    const std::map<int, Step>& Steps() const { return m_steps; }

private:
    std::map<int, Step> m_steps;
    int m_nUnderWay = -1;
};
