#include "setup/SettingsRules.h"

#include "setup/BoundedValue.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using VALUE_RANGE = CSettingData::VALUE_RANGE;

// Truncates toward zero; beyond the 32-bit range (a frequency of 0 from a
// damaged file makes an infinite duration) it saturates.
int32_t Truncate(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    return int32_t(std::clamp(std::trunc(dValue), double(INT32_MIN), double(INT32_MAX)));
}

// Bounds within the 32-bit range; a cap below the minimum wins.
int32_t Clamp(int64_t nValue, int64_t nMin, int64_t nMax)
{
    return int32_t(CapThenFloor(nValue, nMin, nMax));
}

int64_t Parse(const CSettingData& setting, int nSlot, const QString& strText)
{
    return CSettingData::ParseRangeValue(setting.m_aRange[nSlot], strText);
}

// The duration of nPulses at lFreq, in microseconds.
int32_t DurationOf(int64_t nPulses, int32_t lFreq)
{
    return Truncate(double(nPulses) * (1.0 / lFreq) * 1000 * 1000);
}

// The frequency is held to a resolution that grows with its size; the field
// shows as many decimals as that resolution has.
struct Magnitude {
    int32_t lFrom;
    int32_t lResolution;
    int32_t nDecimals;
};

constexpr Magnitude kMagnitudes[] = {
    {1000000, 100000, 0}, {100000, 10000, 0}, {10000, 1000, 0}, {1000, 100, 1}, {INT32_MIN, 10, 2},
};

// The row of f; with bAbove a value on a row's lower bound belongs to the row below.
const Magnitude& MagnitudeOf(int64_t nFreq, bool bAbove = false)
{
    return *std::find_if(std::begin(kMagnitudes), std::end(kMagnitudes), [=](const Magnitude& m) {
        return bAbove ? nFreq > m.lFrom : nFreq >= m.lFrom;
    });
}

int64_t ToResolution(int64_t nFreq, const Magnitude& magnitude)
{
    return nFreq / magnitude.lResolution * magnitude.lResolution;
}

// A burst has at least one pulse, and ends before its period does.
bool BurstFits(const CSettingData& s)
{
    return s.m_lPalseCount >= 1 && s.m_lPalseCount <= MaxPulses(s);
}

// A change of the burst shape after which the burst does not fit is refused:
// the fields it names show the stored values again. The frequency and period
// editors make room for a pulse themselves, so only a setting whose burst
// cannot fit at its frequency and period (from a file) refuses the pulse and
// duration editors.
template <class Change> FieldSet KeepingTheBurstFit(CSettingData& s, Change change)
{
    CSettingData changed = s;
    const FieldSet shown = change(changed);
    if (BurstFits(changed))
        s = changed;
    return shown;
}

// The lowest frequency of the grid at which one pulse is shorter than the
// period: f × P > 1000, and above 1 kHz any period of 1 ms or more.
int64_t LowestFrequency(int32_t lPeriod)
{
    const int64_t nFreq = std::min(1000 / std::max(lPeriod, 1) + 1, 1001);
    const int64_t nResolution = MagnitudeOf(nFreq).lResolution;
    return (nFreq + nResolution - 1) / nResolution * nResolution;
}

// The shortest whole period, in milliseconds, that holds one pulse.
int64_t ShortestPeriod(int32_t lFreq)
{
    return lFreq > 1000 ? 1 : 1000 / std::max(lFreq, 1) + 1;
}

// After a change of frequency or burst period: the pulse count to between one
// and the cap, the duration to that of the count before the cap, at most the
// longest the cap allows.
FieldSet RederiveBurst(CSettingData& s)
{
    const int32_t lFreq = s.m_valFreq.m_lValue;
    s.m_lPalseCount = std::max(s.m_lPalseCount, 1);
    const int32_t lDuration = DurationOf(s.m_lPalseCount, lFreq);
    s.m_lPalseCount = std::min(s.m_lPalseCount, MaxPulses(s));
    const int32_t lLongest = lFreq <= 1000 ? DurationOf(MaxPulses(s), lFreq)
                                           : Truncate(double(s.m_lBurstPeriod) / lFreq * 1000 * 1000);
    s.m_lBurstDura = std::min(lDuration, lLongest);
    return FieldSet().set(FIELD_PULSE).set(FIELD_DURA);
}

// Too low a frequency for one pulse to fit in the period is raised until it does.
FieldSet SetFrequency(CSettingData& s, int64_t nFreq)
{
    const int64_t nFitting = std::max(nFreq, LowestFrequency(s.m_lBurstPeriod));
    StoreShown(s.m_valFreq.m_lValue, s.m_aRange[CSettingData::RANGE_FREQ], int32_t(nFitting));
    return RederiveBurst(s).set(FIELD_FREQ);
}

FieldSet CommitFrequency(CSettingData& s, const QString& strText)
{
    VALUE_RANGE& range = s.m_aRange[CSettingData::RANGE_FREQ];
    const int64_t nTyped = Parse(s, CSettingData::RANGE_FREQ, strText);
    const Magnitude& magnitude = MagnitudeOf(nTyped);
    range.m_nDecimals = magnitude.nDecimals;
    range.m_lInc = magnitude.lResolution;
    return SetFrequency(s, Clamp(ToResolution(nTyped, magnitude), range.m_lMin, range.m_lMax));
}

// The increment follows the stored frequency and the direction, so a step
// down from 10 kHz goes to 9.9 kHz and a step up to 11 kHz.
FieldSet StepFrequency(CSettingData& s, bool bUp)
{
    VALUE_RANGE& range = s.m_aRange[CSettingData::RANGE_FREQ];
    const int64_t nFreq = s.m_valFreq.m_lValue;
    const Magnitude& step = MagnitudeOf(nFreq, !bUp);
    range.m_lInc = step.lResolution;
    range.m_nDecimals = step.nDecimals;
    const int32_t lFreq = Clamp(nFreq + (bUp ? range.m_lInc : -int64_t(range.m_lInc)), range.m_lMin, range.m_lMax);
    const Magnitude& magnitude = MagnitudeOf(lFreq);
    range.m_nDecimals = magnitude.nDecimals;
    return SetFrequency(s, ToResolution(lFreq, magnitude));
}

// Too short a period for one pulse is lengthened until it holds one.
FieldSet SetPeriod(CSettingData& s, int64_t nPeriod)
{
    const VALUE_RANGE& range = s.m_aRange[CSettingData::RANGE_BURST_PERIOD];
    const int64_t nFitting = std::max(nPeriod, ShortestPeriod(s.m_valFreq.m_lValue));
    StoreShown(s.m_lBurstPeriod, range, Clamp(nFitting, range.m_lMin, range.m_lMax));
    return RederiveBurst(s).set(FIELD_PERIOD);
}

FieldSet SetPulses(CSettingData& s, int32_t lPulses)
{
    StoreShown(s.m_lPalseCount, s.m_aRange[CSettingData::RANGE_PULSE], lPulses);
    s.m_lBurstDura = DurationOf(s.m_lPalseCount, s.m_valFreq.m_lValue);
    return FieldSet().set(FIELD_PULSE).set(FIELD_DURA);
}

FieldSet CommitPulse(CSettingData& s, const QString& strText)
{
    const int64_t nTyped = Parse(s, CSettingData::RANGE_PULSE, strText);
    return SetPulses(s, Clamp(nTyped, s.m_aRange[CSettingData::RANGE_PULSE].m_lMin, MaxPulses(s)));
}

FieldSet StepPulse(CSettingData& s, bool bUp)
{
    const VALUE_RANGE& range = s.m_aRange[CSettingData::RANGE_PULSE];
    const int64_t nPulses = s.m_lPalseCount;
    if (bUp)
        return SetPulses(s, Clamp(nPulses + range.m_lInc, range.m_lMin, MaxPulses(s)));
    return SetPulses(s, int32_t(FloorThenCap(nPulses - range.m_lInc, range.m_lMin, MaxPulses(s))));
}

// A typed duration becomes a whole number of pulses (rounded down), and the
// field then shows the duration of that many pulses.
FieldSet CommitDuration(CSettingData& s, const QString& strText)
{
    const VALUE_RANGE& range = s.m_aRange[CSettingData::RANGE_BURST_DURA];
    const int64_t nDuration = Clamp(Parse(s, CSettingData::RANGE_BURST_DURA, strText), range.m_lMin, range.m_lMax);
    const int64_t nPulses = int64_t(s.m_valFreq.m_lValue) * nDuration / 1000000;
    s.m_lPalseCount = Clamp(nPulses, 1, MaxPulses(s));
    s.m_lBurstDura = DurationOf(s.m_lPalseCount, s.m_valFreq.m_lValue);
    return FieldSet().set(FIELD_PULSE).set(FIELD_DURA);
}

constexpr int kTimeParts = 3;
constexpr int kSecondsPer[kTimeParts] = {3600, 60, 1};

const VALUE_RANGE& TimeRange(const CSettingData& s, int nPart)
{
    return s.m_aRange[CSettingData::RANGE_TEST_HOUR + nPart];
}

// Each part is brought into its range before they are added up, so the sum
// stays within 9 h 59 m 59 s; T runs from 1 s, so all zero is one second.
FieldSet SetTestTime(CSettingData& s, std::array<int64_t, kTimeParts> parts)
{
    for (int i = 0; i < kTimeParts; ++i)
        parts[i] = Clamp(parts[i], TimeRange(s, i).m_lMin, TimeRange(s, i).m_lMax);
    if (parts[0] == 0 && parts[1] == 0 && parts[2] == 0)
        parts[2] = 1;
    int64_t nTime = 0;
    for (int i = 0; i < kTimeParts; ++i)
        nTime += parts[i] * kSecondsPer[i];
    s.m_lTestTime = int32_t(nTime);
    return FieldSet().set(FIELD_HOURS).set(FIELD_MINUTES).set(FIELD_SECONDS);
}

std::array<int64_t, kTimeParts> StoredTime(const CSettingData& s)
{
    const int64_t nTime = s.m_lTestTime;
    return {nTime / 3600, nTime % 3600 / 60, nTime % 60};
}

FieldSet CommitTestTime(CSettingData& s, const FieldTexts& texts)
{
    std::array<int64_t, kTimeParts> parts;
    for (int i = 0; i < kTimeParts; ++i)
        parts[i] = Parse(s, CSettingData::RANGE_TEST_HOUR + i, texts[FIELD_HOURS + i]);
    return SetTestTime(s, parts);
}

// No carry into the next part, no wrap-around.
FieldSet StepTestTime(CSettingData& s, int nPart, bool bUp)
{
    std::array<int64_t, kTimeParts> parts = StoredTime(s);
    const int32_t lInc = TimeRange(s, nPart).m_lInc;
    parts[nPart] += bUp ? lInc : -int64_t(lInc);
    return SetTestTime(s, parts);
}

bool IsTestTime(SettingField field)
{
    return field == FIELD_HOURS || field == FIELD_MINUTES || field == FIELD_SECONDS;
}

FieldSet CommitBurst(CSettingData& s, SettingField field, const FieldTexts& texts)
{
    switch (field) {
    case FIELD_FREQ:
        return CommitFrequency(s, texts[FIELD_FREQ]);
    case FIELD_PERIOD:
        return SetPeriod(s, Parse(s, CSettingData::RANGE_BURST_PERIOD, texts[FIELD_PERIOD]));
    case FIELD_PULSE:
        return CommitPulse(s, texts[FIELD_PULSE]);
    case FIELD_DURA:
        return CommitDuration(s, texts[FIELD_DURA]);
    default:
        return {};
    }
}

// The burst duration's spin steps the pulse count.
FieldSet StepBurst(CSettingData& s, SettingField field, bool bUp)
{
    switch (field) {
    case FIELD_FREQ:
        return StepFrequency(s, bUp);
    case FIELD_PERIOD: {
        const int32_t lInc = s.m_aRange[CSettingData::RANGE_BURST_PERIOD].m_lInc;
        return SetPeriod(s, int64_t(s.m_lBurstPeriod) + (bUp ? lInc : -int64_t(lInc)));
    }
    case FIELD_PULSE:
    case FIELD_DURA:
        return StepPulse(s, bUp);
    default:
        return {};
    }
}

} // namespace

// n pulses of f Hz last n / f s, shorter than P ms while n × 1000 < f × P.
int32_t MaxPulses(const CSettingData& setting)
{
    const int64_t nFreq = setting.m_valFreq.m_lValue;
    const int64_t nPeriod = setting.m_lBurstPeriod;
    if (nFreq > 1000)
        return int32_t(nPeriod);
    return int32_t(std::max<int64_t>(nFreq * nPeriod - 1, 0) / 1000);
}

QString ShowSettingField(const CSettingData& setting, SettingField field)
{
    const auto show = [&setting](int nSlot, int32_t lValue) {
        return CSettingData::FormatRangeValue(setting.m_aRange[nSlot], lValue);
    };
    switch (field) {
    case FIELD_FREQ: {
        // The range's decimals are memory only: a frequency read from a file has those of its size.
        CSettingData::VALUE_RANGE range = setting.m_aRange[CSettingData::RANGE_FREQ];
        range.m_nDecimals = MagnitudeOf(setting.m_valFreq.m_lValue).nDecimals;
        return CSettingData::FormatRangeValue(range, setting.m_valFreq.m_lValue);
    }
    case FIELD_PERIOD:
        return show(CSettingData::RANGE_BURST_PERIOD, setting.m_lBurstPeriod);
    case FIELD_PULSE:
        return show(CSettingData::RANGE_PULSE, setting.m_lPalseCount);
    case FIELD_DURA:
        return show(CSettingData::RANGE_BURST_DURA, setting.m_lBurstDura);
    case FIELD_HOURS:
    case FIELD_MINUTES:
    case FIELD_SECONDS:
        return show(CSettingData::RANGE_TEST_HOUR + (field - FIELD_HOURS), StoredTime(setting)[field - FIELD_HOURS]);
    default:
        return {};
    }
}

FieldTexts ShowSettingFields(const CSettingData& setting)
{
    FieldTexts texts;
    for (int i = 0; i < FIELD_COUNT; ++i)
        texts[i] = ShowSettingField(setting, SettingField(i));
    return texts;
}

FieldSet CommitSettingField(CSettingData& setting, SettingField field, const FieldTexts& texts)
{
    if (IsTestTime(field))
        return CommitTestTime(setting, texts);
    return KeepingTheBurstFit(setting, [&](CSettingData& s) { return CommitBurst(s, field, texts); });
}

FieldSet StepSettingField(CSettingData& setting, SettingField field, bool bUp)
{
    if (IsTestTime(field))
        return StepTestTime(setting, field - FIELD_HOURS, bUp);
    return KeepingTheBurstFit(setting, [&](CSettingData& s) { return StepBurst(s, field, bUp); });
}

int PolarityChoice(uint32_t ulPola)
{
    return ulPola == 1 ? 0 : ulPola == 2 ? 1 : 2;
}

uint32_t PolarityBits(int nChoice)
{
    return nChoice == 0 ? 1 : nChoice == 1 ? 2 : 3;
}

QString ExecSummaryText(const CSettingData& setting)
{
    const int64_t nSteps = setting.GetExecCount();
    if (nSteps > CSettingData::kMaxExecSteps)
        return QStringLiteral("Steps: more than %1, too many to expand").arg(CSettingData::kMaxExecSteps);
    const int64_t nTotal = nSteps * std::max<int64_t>(setting.m_lTestTime, 0);
    return QStringLiteral("Steps: %1    Total test time: %2 h %3 m %4 s")
        .arg(nSteps)
        .arg(nTotal / 3600)
        .arg(nTotal % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(nTotal % 60, 2, 10, QLatin1Char('0'));
}
