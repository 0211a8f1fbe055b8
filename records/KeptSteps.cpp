/*
 * Holds entries only for steps that were edited and one shared result for the rest, so a step's
 * state does not depend on whether it has an entry.
 */
#include "records/KeptSteps.h"

#include <algorithm>

KeptSteps::Step KeptSteps::At(int nIndex) const
{
    const auto it = m_named.find(nIndex);
    return it != m_named.end() ? it->second : Step{m_nOthersResult, {}, false};
}

KeptSteps::Step& KeptSteps::Edit(int nIndex)
{
    // A new entry starts from the shared result, so an earlier JudgeAll still holds for it.
    return m_named.try_emplace(nIndex, Step{m_nOthersResult, {}, false}).first->second;
}

void KeptSteps::JudgeAll(int32_t nResult)
{
    // Both places are set: the shared result for steps without an entry, the loop for those with
    // one.
    m_nOthersResult = nResult;
    for (auto& [nIndex, step] : m_named)
        step.nResult = nResult;
}

void KeptSteps::DeleteComments()
{
    for (auto& [nIndex, step] : m_named)
        step.strComment.clear();
}

int KeptSteps::Done() const
{
    return int(std::count_if(m_named.begin(), m_named.end(), [](const auto& named) { return named.second.bDone; }));
}
