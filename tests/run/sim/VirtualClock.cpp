/*
 * Keeps the armed timers and fires them one at a time in virtual time, equal due times in the
 * order of arming; arming a timer again replaces its entry.
 */
#include "run/sim/VirtualClock.h"

#include "records/RunTimer.h"

#include <algorithm>

void VirtualClock::Arm(RunTimer& timer, int nMs)
{
    m_armed[&timer] = {m_nNowMs + nMs, m_nArmed++};
}

void VirtualClock::Disarm(RunTimer& timer)
{
    m_armed.erase(&timer);
}

namespace {

template <class Map> auto Earliest(Map& armed)
{
    return std::min_element(armed.begin(), armed.end(), [](const auto& a, const auto& b) {
        return std::pair(a.second.nMs, a.second.nOrder) < std::pair(b.second.nMs, b.second.nOrder);
    });
}

} // namespace

std::optional<qint64> VirtualClock::NextDueMs() const
{
    if (m_armed.empty())
        return std::nullopt;
    return Earliest(m_armed)->second.nMs;
}

bool VirtualClock::FireNext()
{
    if (m_armed.empty())
        return false;
    const auto next = Earliest(m_armed);
    RunTimer* pTimer = next->first;
    AdvanceTo(next->second.nMs);
    // Erased before Fire(), so that a handler arming the same timer again keeps the new entry.
    m_armed.erase(next);
    pTimer->Fire();
    return true;
}
