/*
 * Gathers starts, endings and EUT failures by step; m_nUnderWay is -1 between steps, when
 * EutFailed() marks nothing and Started() picks up a lasting failure.
 */
#include "run/sim/StepTrace.h"

void StepTrace::Started(int nIndex, bool bEutFailing)
{
    Step& step = m_steps[nIndex];
    ++step.nStarts;
    step.bEutFailed = step.bEutFailed || bEutFailing;
    m_nUnderWay = nIndex;
}

void StepTrace::Ended(int nIndex, CRunSequencer::RunEnd nHow, bool bEutFailing)
{
    Step& step = m_steps[nIndex];
    step.end = nHow;
    step.bEutFailingAtEnd = bEutFailing;
    m_nUnderWay = -1;
}

void StepTrace::EutFailed()
{
    if (m_nUnderWay >= 0)
        m_steps[m_nUnderWay].bEutFailed = true;
}
