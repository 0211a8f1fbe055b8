/*
 * Expands a setting into the steps of a test run, formats its values as text, and moves it to and
 * from a setting file. GetExecCount multiplies the counts of voltages, polarities and angles, and
 * MakeExecList walks the same counts and fetches each value with GetValueAt, so counting and
 * lookup have to change together. Store and Load run the same Exchange templates, whose item order
 * is the file layout. Ports and value types read from a file may be out of range, and SelectedPort
 * and the switches give null or nothing for them.
 */
#include "data/CSettingData.h"

#include "data/CKsxLabel.h"
#include "data/CKsxReader.h"
#include "data/CKsxWriter.h"
#include "data/ItemText.h"
#include "data/LeadingDouble.h"
#include "data/LoadResult.h"
#include "data/NumberText.h"
#include "data/SettingChoices.h"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace {

using VALUE = CSettingData::VALUE;
using OUTPUT_PORT = CSettingData::OUTPUT_PORT;

constexpr const char* kSettingVersion = "Setting Data Ver.1.0.0.0";

struct RangeDefault {
    const char* unit;
    int32_t nExponent, nDecimals, lMin, lMax, lInc;
};

// A row's position is its index in m_aRange, so the order matters. Limits are stored integers:
// with exponent 3, 100 and 2000000 stand for 0.1 and 2000 kHz.
constexpr RangeDefault kRangeDefaults[CSettingData::RANGE_COUNT] = {
    {"[V]", 0, 0, 200, 4800, 10},       {"[kHz]", 3, 1, 100, 2000000, 100}, {"", 0, 0, 1, 1000, 1},
    {"[ms]", 3, 2, 10, 999000, 10},     {"[ms]", 0, 0, 10, 1000, 10},       {"[deg]", 0, 0, 0, 360, 1},
    {"", 0, 0, 0, 0, 0},                {"h", 0, 0, 0, 9, 1},               {"m", 0, 0, 0, 59, 1},
    {"s", 0, 0, 0, 59, 1},
};

// List entries that the braces leave out become 0.
const VALUE kDefaultVolt = {CSettingData::VALUE_FIX, 500, 500, 4000, 10, {1},
                            {500, 1000, 2000, 4000, 4000, 500, 500, 500, 500, 500}};
const VALUE kDefaultFreq = {CSettingData::VALUE_FIX, 5000, 5000, 5000, 100, {1, 1},
                            {5000, 100000, 100000, 100000, 100000, 5000, 5000, 5000, 5000, 5000}};
const VALUE kDefaultAngle = {CSettingData::VALUE_SWEEP, 0, 0, 270, 90, {1}, {0, 90, 180, 270, 270}};

// 10^|nExponent|, by repeated squaring.
double PowerOfTen(int32_t nExponent)
{
    double dResult = 1.0;
    double dBase = 10.0;
    // Negating as unsigned also handles INT32_MIN, whose absolute value does not fit in int32_t.
    // For 3 (binary 11) the result becomes 10, then 10 * 100 = 1000.
    for (uint32_t n = nExponent < 0 ? 0u - uint32_t(nExponent) : uint32_t(nExponent); n != 0; n >>= 1) {
        if (n & 1)
            dResult *= dBase;
        dBase *= dBase;
    }
    return dResult;
}

// Truncates toward zero; values beyond the 32-bit range saturate, and a
// value that is not a number gives 0.
int32_t TruncateToInt32(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    // Casting a double that does not fit is undefined, so the limits are tested first. The lower
    // one is a whole unit below INT32_MIN because -2147483648.5 still truncates to a value that
    // fits.
    if (dValue >= 2147483648.0)
        return INT32_MAX;
    if (dValue <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(dValue);
}

QString ValueText(const VALUE& value)
{
    // The texts show the stored integers, without the scaling of FormatRangeValue.
    switch (value.m_nValueType) {
    case CSettingData::VALUE_FIX:
        return QString::number(value.m_lValue);
    case CSettingData::VALUE_SWEEP:
        return ChoiceText(kSweepLabelChoices, 0) + QString::number(value.m_lStart) + QLatin1String(", ")
            + ChoiceText(kSweepLabelChoices, 1) + QString::number(value.m_lEnd) + QLatin1String(", ")
            + ChoiceText(kSweepLabelChoices, 2) + QString::number(value.m_lStep);
    case CSettingData::VALUE_VARIABLE: {
        QStringList values;
        for (int i = 0; i < CSettingData::kListSize; ++i) {
            if (value.m_abUse[i])
                values.append(QString::number(value.m_alValue[i]));
        }
        return values.join(QLatin1String(", "));
    }
    default:
        return {};
    }
}

// One description of each group of the setting block for both directions:
// the writer writes labels, markers and values, the reader skips labels and
// markers and reads the values.
template <class Archive, class Value> void ExchangeValue(Archive& ar, Value& value)
{
    // The reader skips labels without comparing them, so swapping items here would put values of
    // existing files into the wrong fields without any error.
    ar.Item("[m_nValueType]", value.m_nValueType);
    ar.Item("[m_lValue]", value.m_lValue);
    ar.Item("[m_lStart]", value.m_lStart);
    ar.Item("[m_lEnd]", value.m_lEnd);
    ar.Item("[m_lStep]", value.m_lStep);
    for (int i = 0; i < CSettingData::kListSize; ++i) {
        ar.Item(CKsxLabel("[m_abUse[%d]]", i), value.m_abUse[i]);
        ar.Item(CKsxLabel("[m_alValue[%d]]", i), value.m_alValue[i]);
    }
}

template <class Archive, class Output> void ExchangeOutput(Archive& ar, Output& output)
{
    ar.Marker("@ START OUTPUT STRUCTURE @");
    ar.Item("[m_outOutput.m_nOutputPort]", output.m_nOutputPort);
    ar.Marker("@@ START OUTPUT_PORT STRUCTURE @@");
    for (int p = 0; p < CSettingData::kPortCount; ++p) {
        // auto& keeps the constness of output: read-only when storing, writable when loading.
        auto& port = output.m_aopOutputPort[p];
        // The second number is the last index, not the count. All ports are stored, whichever is
        // selected.
        ar.Marker(CKsxLabel("@@ OUTPUT_PORT STRUCTURE ARRAY[%d / %d] @@", p, CSettingData::kPortCount - 1));
        ar.Item(CKsxLabel("[m_outOutput.m_aopOutputPort[%d]]", p), port.m_nDetail);
        for (int k = 0; k < CSettingData::kInjBitCount; ++k)
            ar.Item(CKsxLabel("[m_aulInjBit[%d]]", k), port.m_aulInjBit[k]);
        ar.Item("[m_nSync]", port.m_nSync);
        ar.Marker("@@@ START ANGLE VALUE STRUCTURE @@@");
        ExchangeValue(ar, port.m_valAngle);
        ar.Marker("@@@ END ANGLE VALUE STRUCTURE @@@");
    }
    ar.Marker("@@ END OUTPUT_PORT STRUCTURE @@");
    ar.Marker("@ END OUTPUT STRUCTURE @");
}

// Everything after the version text. The burst fields are stored in the
// order period, pulses, duration.
template <class Archive, class Setting> void ExchangeSetting(Archive& ar, Setting& setting)
{
    // m_nIecLevel and m_aRange are not exchanged, so loading leaves them as they were.
    ar.Item("[m_ulMachineType]", setting.m_ulMachineType);
    ar.Item("[m_nHWVersion]", setting.m_nHWVersion);
    ar.Item("[m_ulPola]", setting.m_ulPola);
    ar.Marker("@ START VOLT VALUE STRUCTURE @");
    ExchangeValue(ar, setting.m_valVolt);
    ar.Marker("@ END VOLT VALUE STRUCTURE @");
    ar.Marker("@ START FREQ VALUE STRUCTURE @");
    ExchangeValue(ar, setting.m_valFreq);
    ar.Marker("@ END FREQ VALUE STRUCTURE @");
    ar.Item("[m_lBurstPeriod]", setting.m_lBurstPeriod);
    ar.Item("[m_lPalseCount]", setting.m_lPalseCount);
    ar.Item("[m_lBurstDura]", setting.m_lBurstDura);
    ExchangeOutput(ar, setting.m_outOutput);
    ar.Item("[m_lTestTime]", setting.m_lTestTime);
    ar.Marker("### END SETTING DATA ###");
}

} // namespace

uint32_t CSettingData::OUTPUT_PORT::InjBits() const
{
    // A file can hold any m_nDetail; one outside the array gives no bits. For port 0 by default,
    // detail 0 picks 3 from {3, 15, 1}.
    return m_nDetail >= 0 && m_nDetail < kInjBitCount ? m_aulInjBit[m_nDetail] : 0;
}

const CSettingData::OUTPUT_PORT* CSettingData::OUTPUT::SelectedPort() const
{
    // Null for a port number out of range, so callers test the result or know the number is valid.
    return m_nOutputPort >= 0 && m_nOutputPort < kPortCount ? &m_aopOutputPort[m_nOutputPort] : nullptr;
}

CSettingData::CSettingData()
{
    SetDefault();
}

void CSettingData::SetDefault()
{
    // m_ulMachineType and m_nHWVersion are not touched here. The defaults expand to one step: a
    // fixed voltage, one polarity bit and no angle loop.
    m_nIecLevel = 4;
    m_ulPola = 1;
    m_valVolt = kDefaultVolt;
    m_valFreq = kDefaultFreq;
    m_lPalseCount = 75;
    m_lBurstPeriod = 300;
    m_lBurstDura = 15000;
    m_outOutput.m_nOutputPort = 0;
    m_outOutput.m_aopOutputPort[0] = {0, {3, 15, 1}, 0, kDefaultAngle};
    m_outOutput.m_aopOutputPort[1] = {0, {1, 1, 1}, 0, kDefaultAngle};
    m_outOutput.m_aopOutputPort[2] = m_outOutput.m_aopOutputPort[1];
    m_lTestTime = 60;
    for (int i = 0; i < RANGE_COUNT; ++i) {
        const RangeDefault& range = kRangeDefaults[i];
        m_aRange[i] = {QString::fromLatin1(range.unit), range.nExponent, range.nDecimals,
                       range.lMin,                      range.lMax,      range.lInc};
    }
}

// A value type outside Fix, Sweep and Variable (only a damaged file has one)
// stands for no value at all, so such a setting is not run at a guessed value.
int32_t CSettingData::GetValueCount(const VALUE& value)
{
    switch (value.m_nValueType) {
    case VALUE_FIX:
        return 1;
    case VALUE_SWEEP: {
        // A step of 0 would divide by zero below; such a sweep counts as one value.
        if (value.m_lStep == 0)
            return 1;
        const int64_t nSpan = int64_t(value.m_lEnd) - value.m_lStart;
        // When the step does not divide the span, the end is added as a last value: 500 to 4000 by
        // 1000 gives 3 + 2 = 5 values, 0 to 270 by 90 gives 3 + 1 = 4. An end below the start can
        // give 0 or less: 100 to 50 by 10 gives -4.
        const int64_t nCount = nSpan / value.m_lStep + (nSpan % value.m_lStep != 0 ? 2 : 1);
        // The full 32-bit span by 1 has 4294967296 values, more than the result can hold.
        return int32_t(std::clamp<int64_t>(nCount, INT32_MIN, INT32_MAX));
    }
    case VALUE_VARIABLE:
        return int32_t(std::count_if(std::begin(value.m_abUse), std::end(value.m_abUse), [](int32_t b) { return b != 0; }));
    default:
        return 0;
    }
}

int32_t CSettingData::GetValueAt(const VALUE& value, int32_t nIndex, bool* pbFound)
{
    // Set to true just for a list entry that is found; fixed and sweep values leave it false.
    if (pbFound)
        *pbFound = false;
    switch (value.m_nValueType) {
    case VALUE_FIX:
        return value.m_lValue;
    case VALUE_SWEEP: {
        const int64_t nValue = value.m_lStart + int64_t(nIndex) * value.m_lStep;
        // Stopping at the end yields the extra last value counted by GetValueCount: index 4 of 500
        // to 4000 by 1000 is 4500, returned as 4000.
        return nValue > value.m_lEnd ? value.m_lEnd : int32_t(std::max<int64_t>(nValue, INT32_MIN));
    }
    case VALUE_VARIABLE:
        for (int i = 0, nOrdinal = 0; i < kListSize; ++i) {
            // nOrdinal advances on used entries alone: with entries 0 and 3 in use, index 1
            // returns entry 3.
            if (value.m_abUse[i] && nOrdinal++ == nIndex) {
                if (pbFound)
                    *pbFound = true;
                return value.m_alValue[i];
            }
        }
        return 0;
    default:
        return 0;
    }
}

QString CSettingData::FormatRangeValue(const VALUE_RANGE& range, int32_t lValue)
{
    const double dFactor = PowerOfTen(range.m_nExponent);
    // PowerOfTen ignores the sign, so it is applied here: exponent 3 shows 5000 as 5, exponent -2
    // shows 5 as 500.
    const double dShown = range.m_nExponent > 0 ? lValue / dFactor : lValue * dFactor;
    return FixedText(dShown, range.m_nDecimals);
}

// A typed number beyond the 32-bit range (say 1e20) saturates at the
// nearest 32-bit value; the edit pages clamp it to the range afterwards.
int32_t CSettingData::ParseRangeValue(const VALUE_RANGE& range, QStringView text)
{
    const double dFactor = PowerOfTen(range.m_nExponent);
    const double dTyped = LeadingDouble(text);
    // The inverse of FormatRangeValue. Digits finer than the stored unit are dropped: 1.2345 with
    // exponent 3 gives 1234.
    return TruncateToInt32(range.m_nExponent >= 0 ? dTyped * dFactor : dTyped / dFactor);
}

int64_t CSettingData::GetExecCount() const
{
    const OUTPUT_PORT* pPort = m_outOutput.SelectedPort();
    if (!pPort)
        return 0;
    // Negative counts become 0 here; two of them would otherwise multiply to a positive number of
    // steps.
    const int64_t nVolts = std::max(GetValueCount(m_valVolt), 0);
    // Angles multiply the steps only when m_nSync is 1. Four voltages, two polarities and four
    // angles then give 32.
    const int64_t nAngles = pPort->m_nSync == 1 ? std::max(GetValueCount(pPort->m_valAngle), 0) : 1;
    const int64_t nPerVolt = std::popcount(m_ulPola) * nAngles;
    // Saturating instead of overflowing lets MakeExecList refuse the setting by its step limit.
    if (nPerVolt != 0 && nVolts > INT64_MAX / nPerVolt)
        return INT64_MAX;
    return nVolts * nPerVolt;
}

bool CSettingData::MakeExecList(CExecList& list) const
{
    // Emptied first, so a refused setting leaves no old steps behind.
    list = CExecList();
    const int64_t nSteps = GetExecCount();
    if (nSteps > kMaxExecSteps)
        return false;
    // Past this point a port is selected and all counts are positive, which the dereference and
    // the loops rely on.
    if (nSteps == 0)
        return true;
    const OUTPUT_PORT& port = *m_outOutput.SelectedPort();
    const int32_t nVolts = GetValueCount(m_valVolt);
    const int nPolarities = std::popcount(m_ulPola);
    const int32_t nAngles = port.m_nSync == 1 ? GetValueCount(port.m_valAngle) : 1;
    list.reserve(size_t(nSteps));
    CExecData step = TemplateStep(&port);
    // Voltage changes slowest and angle fastest.
    for (int32_t v = 0; v < nVolts; ++v) {
        step.m_lVolt = GetValueAt(m_valVolt, v);
        for (int p = 0; p < nPolarities; ++p) {
            step.m_nPola = FindSetBit(m_ulPola, p);
            for (int32_t a = 0; a < nAngles; ++a) {
                // Without the angle loop, the single pass still takes value 0 of the angle
                // setting, such as a sweep's start, replacing the template's m_lValue.
                step.m_lAngle = GetValueAt(port.m_valAngle, a);
                list.push_back(step);
                // Corrects the stored copy, so that step enters the next pass unchanged by it.
                list.back().CorrectFields();
            }
        }
    }
    return true;
}

QString CSettingData::GetItemText(int nItem) const
{
    const OUTPUT_PORT* pPort = m_outOutput.SelectedPort();
    switch (nItem) {
    case ITEM_POLARITY:
        return ChoiceText(kPolarityChoices, int(m_ulPola & 3) - 1); // bits 01, 10, 11 -> "+", "-", "+/-"
    case ITEM_VOLTAGE:
        return ValueText(m_valVolt);
    case ITEM_INJ:
        // Port 0 is in range, so pPort is not null here.
        return m_outOutput.m_nOutputPort == 0 ? JoinLineNames(CdnLineNames(pPort->m_nDetail), pPort->InjBits())
                                              : QString();
    case ITEM_ANGLE:
        return pPort && pPort->m_nSync == 1 ? ValueText(pPort->m_valAngle) : QStringLiteral("------");
    default:
        return TemplateStep(pPort).GetItemText(nItem);
    }
}

void CSettingData::Store(CKsxWriter& ar) const
{
    ar.Marker("### START SETTING DATA ###");
    ar.Marker(kSettingVersion);
    ExchangeSetting(ar, *this);
}

int CSettingData::Load(CKsxReader& ar, uint32_t ulExpectedMachineType)
{
    ar.SkipText();
    // The listed versions are all read with one layout. After a read failure the text is empty,
    // which also ends in LOAD_VERSION_ERROR.
    if (!ar.ReadTextOneOf({kSettingVersion, "Setting Data Ver.1.0.1.0", "Setting Data Ver.1.0.2.0",
                           "Setting Data Ver.1.0.3.0", "Setting Data Ver.1.0.4.0", "Setting Data Ver.1.0.5.0"}))
        return LOAD_VERSION_ERROR;
    // A file that ends in here leaves the remaining values 0 and may still give LOAD_OK, so the
    // caller must also check the reader.
    ExchangeSetting(ar, *this);
    // With another machine type the setting has still been read in full.
    return m_ulMachineType == ulExpectedMachineType ? LOAD_OK : LOAD_OTHER_MACHINE;
}

// The step every expansion starts from; the port fields come from pPort when
// there is one.
CExecData CSettingData::TemplateStep(const OUTPUT_PORT* pPort) const
{
    CExecData step;
    step.m_ulMachineType = m_ulMachineType;
    step.m_lVolt = m_valVolt.m_lValue;
    // Frequency is not expanded: m_lValue is taken whatever the value type, and GetExecCount
    // leaves it out.
    step.m_lFreq = m_valFreq.m_lValue;
    step.m_lPulseCount = m_lPalseCount;
    step.m_lBurstPeriod = m_lBurstPeriod;
    step.m_lBurstDura = m_lBurstDura;
    step.m_lTestTime = m_lTestTime;
    step.m_nOutputPort = m_outOutput.m_nOutputPort;
    // Without a port these fields keep what CExecData's constructor gave them.
    if (pPort) {
        step.m_nOutputDetail = pPort->m_nDetail;
        step.m_ulInjLine = pPort->InjBits();
        step.m_nSync = pPort->m_nSync;
        step.m_lAngle = pPort->m_valAngle.m_lValue;
    }
    return step;
}
