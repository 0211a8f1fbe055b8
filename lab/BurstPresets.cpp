/*
 * Makes a burst test setting from a port kind, a level and a repetition frequency, and judges
 * settings against those presets and the instrument's ranges. MakeSetting fills a setting from the
 * preset tables; Deviations compares an existing one with the same tables and lists every
 * difference it finds. ValueProblem and RangeProblem instead return the first value the instrument
 * cannot take, as text, or an empty string. The other functions turn kinds, levels, frequencies
 * and couplings into text and back. Nothing here keeps state between calls.
 */
#include "lab/BurstPresets.h"

#include "data/SettingChoices.h"

#include <QStringList>
#include <bit>

namespace BurstPresets {

namespace {

using VALUE = CSettingData::VALUE;

// The period is in milliseconds while burst durations are in microseconds; RangeProblem converts
// before it compares them.
constexpr int32_t kPeriodMs = 300;
constexpr int32_t kPulses = 75;
constexpr int32_t kSecondsPerPolarity = 60;
// One bit for each polarity, so 3 is both.
constexpr uint32_t kBothPolarities = 3;
constexpr int kClampPort = 1;
// The index of the three-phase network, used both for CdnLineNames and for the port's m_aulInjBit;
// 0 is the single-phase one.
constexpr int kThreePhase = 1;
constexpr uint32_t kMachineWithThreePhase = 17;

struct Burst {
    int32_t lFreqHz;
    int32_t lDuraUs;
};

Burst BurstOf(Frequency nFrequency)
{
    // Both durations hold the same 75 pulses: 75 x 200 us = 15000 us at 5 kHz, and 75 x 10 us =
    // 750 us at 100 kHz. A change to kPulses needs new durations here.
    return nFrequency == Frequency::kHz5 ? Burst{5000, 15000} : Burst{100000, 750};
}

// Volts of levels 1 to 4: power ports and PE, then signal ports.
constexpr int32_t kPowerVolts[] = {500, 1000, 2000, 4000};
// Half the power port's volts at each level. Both tables are indexed by the level's enum value, so
// L1 to L4 must stay 0 to 3.
constexpr int32_t kSignalVolts[] = {250, 500, 1000, 2000};

QString TrimmedLineName(const ChoiceTable& names, int nBit)
{
    return ChoiceText(names, nBit).trimmed();
}

QString Shown(const CSettingData& setting, int nSlot, int32_t lValue)
{
    const CSettingData::VALUE_RANGE& range = setting.m_aRange[size_t(nSlot)];
    QString strUnit = range.m_strUnit;
    // The range's unit may come in brackets: "[ms]" is shown as "ms" after the value.
    strUnit.remove(u'[').remove(u']');
    const QString strValue = CSettingData::FormatRangeValue(range, lValue);
    return strUnit.isEmpty() ? strValue : strValue + u' ' + strUnit;
}

QString Differs(const QString& strWhat, const QString& strValue, const QString& strPreset)
{
    // For instance "pulses 50 (preset 75)".
    return QStringLiteral("%1 %2 (preset %3)").arg(strWhat, strValue, strPreset);
}

QString VoltageText(const VALUE& volt)
{
    switch (volt.m_nValueType) {
    case CSettingData::VALUE_FIX:
        return KiloVoltText(volt.m_lValue) + QStringLiteral(" kV");
    case CSettingData::VALUE_SWEEP:
        return QStringLiteral("swept %1 to %2 kV").arg(KiloVoltText(volt.m_lStart), KiloVoltText(volt.m_lEnd));
    default:
        return QStringLiteral("a list of values");
    }
}

QString OutOfRange(const CSettingData& setting, const QString& strWhat, int nSlot, int32_t lValue)
{
    const CSettingData::VALUE_RANGE& range = setting.m_aRange[size_t(nSlot)];
    // Both limits belong to the range. The value and the limits are compared as stored and
    // formatted only for the message.
    if (lValue >= range.m_lMin && lValue <= range.m_lMax)
        return {};
    return QStringLiteral("the %1 %2 is outside the instrument's range %3 to %4")
        .arg(strWhat, Shown(setting, nSlot, lValue), Shown(setting, nSlot, range.m_lMin),
             Shown(setting, nSlot, range.m_lMax));
}

// The values a quantity can take: its fixed value, a sweep's ends, the list entries in use.
QList<int32_t> ValuesOf(const VALUE& value)
{
    switch (value.m_nValueType) {
    case CSettingData::VALUE_FIX:
        return {value.m_lValue};
    case CSettingData::VALUE_SWEEP:
        // The two ends are enough: when both are in the range, so is everything between them.
        return {value.m_lStart, value.m_lEnd};
    default: {
        QList<int32_t> values;
        for (int i = 0; i < CSettingData::kListSize; ++i) {
            if (value.m_abUse[i])
                values.append(value.m_alValue[i]);
        }
        return values;
    }
    }
}

// The first value of the quantity outside its range, told; empty when none is.
QString ValuesOutOfRange(const CSettingData& setting, const QString& strWhat, int nSlot, const VALUE& value)
{
    for (int32_t lValue : ValuesOf(value)) {
        if (QString strProblem = OutOfRange(setting, strWhat, nSlot, lValue); !strProblem.isEmpty())
            return strProblem;
    }
    return {};
}

// A polarity, output port or line synchronisation that is none of the
// instrument's choices, or angles out of range; only the coupling network
// is synchronised to the line.
QString OutputProblem(const CSettingData& setting)
{
    if (setting.m_ulPola < 1 || setting.m_ulPola > 3)
        return QStringLiteral("the polarity (bits %1) is none of +, - and +/-").arg(setting.m_ulPola);
    const int nOutput = setting.m_outOutput.m_nOutputPort;
    // The port is checked before SelectedPort() is dereferenced below.
    if (ChoiceText(kOutputPortChoices, nOutput).isEmpty())
        return QStringLiteral("the output port %1 is neither the CDN nor the pulse output").arg(nOutput);
    const CSettingData::OUTPUT_PORT& port = *setting.m_outOutput.SelectedPort();
    if (ChoiceText(kSyncChoices, port.m_nSync).isEmpty())
        return QStringLiteral("the line synchronisation %1 is neither ASYNC nor SYNC").arg(port.m_nSync);
    // ASYNC uses no angle, so whatever angle is stored is not checked.
    if (port.m_nSync == 0)
        return {};
    if (nOutput != 0)
        return QStringLiteral("the pulse output cannot be synchronised to the line (SYNC)");
    return ValuesOutOfRange(setting, QStringLiteral("angle"), CSettingData::RANGE_ANGLE, port.m_valAngle);
}

} // namespace

QString KindText(PortKind nKind)
{
    switch (nKind) {
    case PortKind::AcPower:
        return QStringLiteral("ac");
    case PortKind::DcPower:
        return QStringLiteral("dc");
    case PortKind::ProtectiveEarth:
        return QStringLiteral("pe");
    case PortKind::Signal:
        // Signal leaves the switch for the last return, which also gives every path a value. With
        // no default, a compiler that warns of unhandled enumerators points here when a kind is
        // added.
        break;
    }
    return QStringLiteral("signal");
}

std::optional<PortKind> KindFromText(const QString& strText)
{
    // Matches against KindText, so the two cannot drift apart; a new kind must be added to this
    // list too. The match is exact, so "AC" is not taken.
    for (PortKind nKind : {PortKind::AcPower, PortKind::DcPower, PortKind::ProtectiveEarth, PortKind::Signal}) {
        if (strText == KindText(nKind))
            return nKind;
    }
    return std::nullopt;
}

QString KindName(PortKind nKind)
{
    switch (nKind) {
    case PortKind::AcPower:
        return QStringLiteral("AC power");
    case PortKind::DcPower:
        return QStringLiteral("DC power");
    case PortKind::ProtectiveEarth:
        return QStringLiteral("protective earth");
    case PortKind::Signal:
        break;
    }
    return QStringLiteral("signal/control");
}

QString LevelText(Level nLevel)
{
    // The enum counts from 0 and the text from 1: L3, value 2, reads "3".
    return nLevel == Level::X ? QStringLiteral("X") : QString::number(int(nLevel) + 1);
}

std::optional<Level> LevelFromText(const QString& strText)
{
    for (Level nLevel : {Level::L1, Level::L2, Level::L3, Level::L4, Level::X}) {
        if (strText == LevelText(nLevel))
            return nLevel;
    }
    return std::nullopt;
}

int FrequencyKHz(Frequency nFrequency)
{
    return nFrequency == Frequency::kHz5 ? 5 : 100;
}

std::optional<Frequency> FrequencyFromKHz(int nKHz)
{
    if (nKHz == 5)
        return Frequency::kHz5;
    if (nKHz == 100)
        return Frequency::kHz100;
    return std::nullopt;
}

std::optional<int32_t> PresetVolts(PortKind nKind, Level nLevel)
{
    // Level X has no preset voltage, and this return also keeps its value from indexing past the
    // four table entries. L3 gives 2000 V on a power port and 1000 V on a signal port.
    if (nLevel == Level::X)
        return std::nullopt;
    return nKind == PortKind::Signal ? kSignalVolts[int(nLevel)] : kPowerVolts[int(nLevel)];
}

Coupling PresetCoupling(PortKind nKind)
{
    switch (nKind) {
    case PortKind::AcPower:
        // Bits of the single-phase network's lines in the order L1, N, PE: AC power couples to all
        // three, DC power to the first two and protective earth to PE alone. Signal ports use the
        // clamp, which has no lines.
        return {false, 0, 0b111};
    case PortKind::DcPower:
        return {false, 0, 0b011};
    case PortKind::ProtectiveEarth:
        return {false, 0, 0b100};
    case PortKind::Signal:
        break;
    }
    return {true, 0, 0};
}

std::optional<Coupling> CouplingFromText(const QString& strText, uint32_t ulMachineType, QString& strError)
{
    if (strText == QLatin1String("clamp"))
        return Coupling{true, 0, 0};
    const QString strPrefix = QStringLiteral("cdn:");
    if (!strText.startsWith(strPrefix)) {
        strError = QStringLiteral("the coupling is \"clamp\" or \"cdn:\" with the lines, e.g. \"cdn:L1,N,PE\"");
        return std::nullopt;
    }
    // Spaces around a name do not matter, as each is trimmed when compared; "cdn:L1, N" works.
    const QStringList names = strText.mid(strPrefix.size()).split(u',');
    // The single-phase network first; the three-phase one only where the machine has it.
    for (int nDetail = 0; nDetail <= kThreePhase; ++nDetail) {
        const ChoiceTable lines = CdnLineNames(nDetail);
        uint32_t ulLines = 0;
        for (const QString& strName : names) {
            for (int nBit = 0; nBit < int(lines.size()); ++nBit) {
                if (strName.trimmed() == TrimmedLineName(lines, nBit))
                    ulLines |= 1u << nBit;
            }
        }
        // As many bits as names means that each name was found and none was given twice.
        // "cdn:L1,L2" sets one bit for two names on the single-phase network, fails there, and
        // matches with two bits on the three-phase one. "cdn:L1,L1" fails on both.
        if (ulLines != 0 && std::popcount(ulLines) == names.size()) {
            // The names fit, but this machine type has no such network; leaving the loop leads to
            // the same error as unknown names.
            if (nDetail == kThreePhase && ulMachineType != kMachineWithThreePhase)
                break;
            return Coupling{false, nDetail, ulLines};
        }
    }
    strError = QStringLiteral("the lines \"%1\" are not lines of the coupling network of this machine type "
                              "(L1, N, PE; L1, L2, L3, N, PE on the three-phase network)")
                   .arg(strText.mid(strPrefix.size()));
    return std::nullopt;
}

QString CouplingText(const Coupling& coupling)
{
    if (coupling.bClamp)
        return QStringLiteral("clamp");
    // The same bit stands for different lines on the two networks, so the names must come from the
    // coupling's own one.
    const ChoiceTable lines = CdnLineNames(coupling.nDetail);
    QStringList names;
    for (int nBit = 0; nBit < int(lines.size()); ++nBit) {
        if (coupling.ulLines & (1u << nBit))
            names.append(TrimmedLineName(lines, nBit));
    }
    return QStringLiteral("cdn:") + names.join(u',');
}

Coupling CouplingOf(const CSettingData& setting)
{
    // Any port but the clamp's is read as the coupling network, which is entry 0 of the output
    // ports.
    if (setting.m_outOutput.m_nOutputPort == kClampPort)
        return {true, 0, 0};
    const CSettingData::OUTPUT_PORT& port = setting.m_outOutput.m_aopOutputPort[0];
    return {false, port.m_nDetail, port.InjBits()};
}

void SetCoupling(CSettingData& setting, const Coupling& coupling)
{
    setting.m_outOutput.m_nOutputPort = coupling.bClamp ? kClampPort : 0;
    // The network's entry keeps its lines when the clamp is chosen. Below, likewise, only the
    // lines of the chosen network are written and the other network's stay.
    if (coupling.bClamp)
        return;
    CSettingData::OUTPUT_PORT& port = setting.m_outOutput.m_aopOutputPort[0];
    port.m_nDetail = coupling.nDetail;
    port.m_aulInjBit[coupling.nDetail] = coupling.ulLines;
}

CSettingData MakeSetting(uint32_t ulMachineType, PortKind nKind, Level nLevel, Frequency nFrequency,
                         int32_t lVoltsForX)
{
    CSettingData setting;
    setting.m_ulMachineType = ulMachineType;
    setting.m_nIecLevel = int32_t(nLevel);
    setting.m_ulPola = kBothPolarities;
    setting.m_valVolt.m_nValueType = CSettingData::VALUE_FIX;
    // lVoltsForX counts only for level X; at the other levels the preset wins and the argument is
    // ignored.
    setting.m_valVolt.m_lValue = PresetVolts(nKind, nLevel).value_or(lVoltsForX);
    const Burst burst = BurstOf(nFrequency);
    setting.m_valFreq.m_nValueType = CSettingData::VALUE_FIX;
    setting.m_valFreq.m_lValue = burst.lFreqHz;
    setting.m_lPalseCount = kPulses;
    setting.m_lBurstDura = burst.lDuraUs;
    setting.m_lBurstPeriod = kPeriodMs;
    setting.m_lTestTime = kSecondsPerPolarity;
    SetCoupling(setting, PresetCoupling(nKind));
    return setting;
}

QStringList Deviations(const CSettingData& setting, PortKind nKind, Level nLevel, Frequency nFrequency)
{
    QStringList deviations;
    const VALUE& volt = setting.m_valVolt;
    const std::optional<int32_t> presetVolts = PresetVolts(nKind, nLevel);
    // The type is tested first because m_lValue is the voltage only when it is fixed: a sweep or a
    // list deviates even if a stale m_lValue equals the preset.
    if (presetVolts && (volt.m_nValueType != CSettingData::VALUE_FIX || volt.m_lValue != *presetVolts))
        deviations.append(Differs(QStringLiteral("voltage"), VoltageText(volt), KiloVoltText(*presetVolts) + " kV"));
    // Level X leaves the voltage free, but it must still be a single value.
    if (nLevel == Level::X && volt.m_nValueType != CSettingData::VALUE_FIX)
        deviations.append(QStringLiteral("voltage %1 (one value per level)").arg(VoltageText(volt)));
    const Burst burst = BurstOf(nFrequency);
    // Compares the stored numbers, not their texts, so a difference that rounding would hide is
    // still listed.
    const auto compare = [&](const QString& strWhat, int nSlot, int32_t lValue, int32_t lPreset) {
        if (lValue != lPreset)
            deviations.append(Differs(strWhat, Shown(setting, nSlot, lValue), Shown(setting, nSlot, lPreset)));
    };
    compare(QStringLiteral("repetition frequency"), CSettingData::RANGE_FREQ, setting.m_valFreq.m_lValue,
            burst.lFreqHz);
    compare(QStringLiteral("burst duration"), CSettingData::RANGE_BURST_DURA, setting.m_lBurstDura, burst.lDuraUs);
    compare(QStringLiteral("burst period"), CSettingData::RANGE_BURST_PERIOD, setting.m_lBurstPeriod, kPeriodMs);
    if (setting.m_lPalseCount != kPulses)
        deviations.append(Differs(QStringLiteral("pulses"), QString::number(setting.m_lPalseCount),
                                  QString::number(kPulses)));
    if ((setting.m_ulPola & kBothPolarities) != kBothPolarities)
        deviations.append(Differs(QStringLiteral("polarity"), ChoiceText(kPolarityChoices, int(setting.m_ulPola & 3) - 1),
                                  QStringLiteral("+/-")));
    if (setting.m_lTestTime != kSecondsPerPolarity)
        deviations.append(Differs(QStringLiteral("time per polarity"), QStringLiteral("%1 s").arg(setting.m_lTestTime),
                                  QStringLiteral("%1 s").arg(kSecondsPerPolarity)));
    const Coupling coupling = CouplingOf(setting);
    // Only clamp against network is compared; which lines or which network are chosen makes no
    // deviation.
    if (coupling.bClamp != PresetCoupling(nKind).bClamp)
        deviations.append(Differs(QStringLiteral("coupling"), coupling.bClamp ? QStringLiteral("clamp")
                                                                              : QStringLiteral("coupling network"),
                                  nKind == PortKind::Signal ? QStringLiteral("clamp")
                                                            : QStringLiteral("coupling network")));
    return deviations;
}

QString ValueProblem(const CSettingData& setting)
{
    // 9 h 59 min 59 s, or 35999 s.
    constexpr int32_t kMaxTestSeconds = 9 * 3600 + 59 * 60 + 59;
    // All the checks run first; the order of this array then decides which problem is told when
    // there are several.
    const QString problems[] = {
        ValuesOutOfRange(setting, QStringLiteral("voltage"), CSettingData::RANGE_VOLT, setting.m_valVolt),
        OutputProblem(setting),
        OutOfRange(setting, QStringLiteral("repetition frequency"), CSettingData::RANGE_FREQ,
                   setting.m_valFreq.m_lValue),
        OutOfRange(setting, QStringLiteral("pulse count"), CSettingData::RANGE_PULSE, setting.m_lPalseCount),
        OutOfRange(setting, QStringLiteral("burst duration"), CSettingData::RANGE_BURST_DURA, setting.m_lBurstDura),
        OutOfRange(setting, QStringLiteral("burst period"), CSettingData::RANGE_BURST_PERIOD, setting.m_lBurstPeriod),
        setting.m_lTestTime < 1 || setting.m_lTestTime > kMaxTestSeconds
            ? QStringLiteral("the time per polarity %1 s is outside the instrument's range 1 s to %2 s")
                  .arg(setting.m_lTestTime)
                  .arg(kMaxTestSeconds)
            : QString(),
    };
    for (const QString& strProblem : problems) {
        if (!strProblem.isEmpty())
            return strProblem;
    }
    return {};
}

QString RangeProblem(const CSettingData& setting)
{
    // Single values come first, so the relation between burst and period is judged only once each
    // is within its own range.
    if (QString strProblem = ValueProblem(setting); !strProblem.isEmpty())
        return strProblem;
    // The period goes from ms to us in 64 bits, as 32 would overflow above 2147483 ms. With the
    // 300 ms preset the limit is 300000 us: a 15000 us burst passes, one of exactly 300000 us does
    // not.
    if (int64_t(setting.m_lBurstDura) >= int64_t(setting.m_lBurstPeriod) * 1000)
        return QStringLiteral("the burst of %1 is not shorter than its period of %2")
            .arg(Shown(setting, CSettingData::RANGE_BURST_DURA, setting.m_lBurstDura),
                 Shown(setting, CSettingData::RANGE_BURST_PERIOD, setting.m_lBurstPeriod));
    return {};
}

QString KiloVoltText(int32_t lVolts)
{
    // Dividing by 1000.0 keeps the fraction, and the 'g' format drops trailing zeros: 250 gives
    // "0.25" and 4000 gives "4".
    return QString::number(lVolts / 1000.0, 'g', 6);
}

} // namespace BurstPresets
