#pragma once

#include "data/CSettingData.h"

#include <QString>

// The rules of the value pages, on a VALUE without a window. Each member the
// pages edit has a number: the fixed value, the sweep's START, END and STEP,
// then the ten list entries. A commit (the field left with a text other than
// its value's) bounds the typed value, a spin step the stored value moved by
// one increment; either stores it as its field shows it. Typed text is never
// refused.
enum ValueMember {
    MEMBER_FIX,
    MEMBER_START,
    MEMBER_END,
    MEMBER_STEP,
    MEMBER_LIST,
    MEMBER_COUNT = MEMBER_LIST + CSettingData::kListSize
};

QString ShowValueMember(const CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, int nMember);
void CommitValueMember(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, int nMember,
                       const QString& strText);
void StepValueMember(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, int nMember, bool bUp);
