#pragma once

#include "data/CSettingData.h"

#include <QString>
#include <QStringList>
#include <optional>

// The standard's test levels and burst shapes as starting points for a
// port of a test plan: the voltage by port kind and level, the repetition
// frequency with its burst, both polarities and a minute per polarity.
namespace BurstPresets {

// What a port is; power ports and protective earth take the coupling
// network, signal and control ports the capacitive clamp.
enum class PortKind { AcPower, DcPower, ProtectiveEarth, Signal };
// Levels 1 to 4, and X: a voltage set by the plan. The values are those of
// the setting's IEC level choice.
enum class Level { L1 = 0, L2 = 1, L3 = 2, L4 = 3, X = 4 };
// The repetition frequency presets.
enum class Frequency { kHz5, kHz100 };

// "ac", "dc", "pe", "signal"; "1".."4", "X"; 5, 100. Parsing takes exactly these.
QString KindText(PortKind nKind);
std::optional<PortKind> KindFromText(const QString& strText);
// "AC power", "DC power", "protective earth", "signal/control".
QString KindName(PortKind nKind);
QString LevelText(Level nLevel);
std::optional<Level> LevelFromText(const QString& strText);
int FrequencyKHz(Frequency nFrequency);
std::optional<Frequency> FrequencyFromKHz(int nKHz);

// The test voltage of a kind at a level in volts; none for level X.
std::optional<int32_t> PresetVolts(PortKind nKind, Level nLevel);

// The coupling of a port: the coupling network with its configuration and
// lines (bits of the configuration's line names), or the pulse output for
// the capacitive clamp.
struct Coupling {
    bool bClamp = false;
    int nDetail = 0;     // the network's configuration: 0 single phase, 1 three phase
    uint32_t ulLines = 0;

    bool operator==(const Coupling&) const = default;
};
// The coupling a kind takes by default: AC on L1, N and PE, DC on L1 and N,
// PE alone, signal ports on the clamp.
Coupling PresetCoupling(PortKind nKind);
// "clamp", or "cdn:L1,N,PE" with the line names as the program shows them
// (trimmed); the three-phase lines need a machine type that has them.
// None, with the reason, for anything else.
std::optional<Coupling> CouplingFromText(const QString& strText, uint32_t ulMachineType, QString& strError);
QString CouplingText(const Coupling& coupling);
// The coupling a setting makes.
Coupling CouplingOf(const CSettingData& setting);
void SetCoupling(CSettingData& setting, const Coupling& coupling);

// A setting of machine type ulMachineType made from the presets: the
// voltage of the kind and level (lVoltsForX for level X), the burst of the
// frequency, both polarities, 60 s per polarity, the kind's coupling.
CSettingData MakeSetting(uint32_t ulMachineType, PortKind nKind, Level nLevel, Frequency nFrequency,
                         int32_t lVoltsForX = 0);

// Every value of the setting that differs from the preset of its kind,
// level and frequency, in words: "2.5 kV (preset 2 kV)".
QStringList Deviations(const CSettingData& setting, PortKind nKind, Level nLevel, Frequency nFrequency);

// Why the instrument cannot be given the setting: a value beyond the range
// of the setting record, or none of its choices (as a damaged or hand-made
// file may hold). Empty when it can.
QString ValueProblem(const CSettingData& setting);
// The same, or a burst longer than its period. Empty when it can.
QString RangeProblem(const CSettingData& setting);

// A voltage in kilovolts as the plan shows it: "0.25", "2".
QString KiloVoltText(int32_t lVolts);

} // namespace BurstPresets
