/*
 * Edits one numbered member of a VALUE: a commit starts from the parsed text, a spin step from the
 * stored number, and both go through Store, where Bounded limits the result before it is written.
 * Nothing is kept between calls; the limits come from the range and, for START and END, from the
 * other end of the same VALUE. A number that is no member shows as an empty text and changes
 * nothing.
 */
#include "setup/ValueRules.h"

#include "setup/BoundedValue.h"

namespace {

using VALUE = CSettingData::VALUE;
using VALUE_RANGE = CSettingData::VALUE_RANGE;

enum Action { COMMIT, STEP_UP, STEP_DOWN };

// For a VALUE and a const VALUE alike.
template <class Value> auto& MemberRef(Value& value, int nMember)
{
    switch (nMember) {
    case MEMBER_FIX:
        return value.m_lValue;
    case MEMBER_START:
        return value.m_lStart;
    case MEMBER_END:
        return value.m_lEnd;
    case MEMBER_STEP:
        return value.m_lStep;
    default:
        // Takes whatever number is left as a list entry, so callers check IsMember first.
        // MEMBER_LIST is 4, so member 6 is entry 2.
        return value.m_alValue[nMember - MEMBER_LIST];
    }
}

// START never passes the stored END, nor END the stored START. A step up of
// END beyond the maximum leaves END as it is rather than clamping it, and a
// step down never raises it.
int64_t Bounded(const VALUE& value, const VALUE_RANGE& range, int nMember, int64_t nFrom, Action action)
{
    // Worked out in 64 bits, so a step from near the 32-bit limit cannot overflow before the
    // bounds apply.
    const int64_t nValue = nFrom + (action == STEP_UP ? range.m_lInc : action == STEP_DOWN ? -int64_t(range.m_lInc) : 0);
    int64_t nLo = range.m_lMin;
    int64_t nHi = range.m_lMax;
    switch (nMember) {
    case MEMBER_START:
        nHi = value.m_lEnd;
        break;
    case MEMBER_END:
        nLo = value.m_lStart;
        // With a maximum of 1000 and an increment of 10, END at 995 would reach 1005, so it stays
        // 995.
        if (action == STEP_UP && nValue > nHi)
            return value.m_lEnd;
        if (action == STEP_DOWN)
            nHi = value.m_lEnd;
        break;
    case MEMBER_STEP:
        // The sweep's STEP has one increment as its lower limit, not the range's minimum.
        nLo = range.m_lInc;
        break;
    default:
        break;
    }
    return action == STEP_DOWN ? FloorThenCap(nValue, nLo, nHi) : CapThenFloor(nValue, nLo, nHi);
}

bool IsMember(int nMember)
{
    return nMember >= 0 && nMember < MEMBER_COUNT;
}

void Store(VALUE& value, const VALUE_RANGE& range, int nMember, int64_t nFrom, Action action)
{
    StoreShown(MemberRef(value, nMember), range, int32_t(Bounded(value, range, nMember, nFrom, action)));
}

} // namespace

QString ShowValueMember(const VALUE& value, const VALUE_RANGE& range, int nMember)
{
    if (!IsMember(nMember))
        return {};
    return CSettingData::FormatRangeValue(range, MemberRef(value, nMember));
}

void CommitValueMember(VALUE& value, const VALUE_RANGE& range, int nMember, const QString& strText)
{
    if (IsMember(nMember))
        Store(value, range, nMember, CSettingData::ParseRangeValue(range, strText), COMMIT);
}

void StepValueMember(VALUE& value, const VALUE_RANGE& range, int nMember, bool bUp)
{
    if (IsMember(nMember))
        Store(value, range, nMember, MemberRef(value, nMember), bUp ? STEP_UP : STEP_DOWN);
}
