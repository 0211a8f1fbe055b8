#pragma once

#include "data/CSettingData.h"

#include <algorithm>
#include <cstdint>

// The two ways the setup rules bound a value. They differ only when the
// bounds cross: then the first-named bound wins.

// Above nHi gives nHi, else at least nLo.
inline int64_t CapThenFloor(int64_t nValue, int64_t nLo, int64_t nHi)
{
    return nValue > nHi ? nHi : std::max(nValue, nLo);
}

// Below nLo gives nLo, else at most nHi.
inline int64_t FloorThenCap(int64_t nValue, int64_t nLo, int64_t nHi)
{
    return nValue < nLo ? nLo : std::min(nValue, nHi);
}

// Stores a value as its field shows it, so the stored integer is always what
// the field reads.
inline void StoreShown(int32_t& lField, const CSettingData::VALUE_RANGE& range, int32_t lValue)
{
    lField = CSettingData::ParseRangeValue(range, CSettingData::FormatRangeValue(range, lValue));
}
