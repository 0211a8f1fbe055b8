#pragma once

#include "data/CSettingData.h"

#include <QString>
#include <array>
#include <bitset>
#include <cstdint>

// The rules of the settings dialog's own edits, on a setting without a
// window: the burst shape (frequency, burst period, pulses per burst, burst
// duration) and the test time. Each commit or spin step clamps, truncates or
// re-derives, stores into the setting and names the fields whose text is to
// be shown again. Only a burst that cannot fit its period, which a file may
// hold, refuses the pulse and duration editors.

enum SettingField {
    FIELD_FREQ,
    FIELD_PERIOD,
    FIELD_PULSE,
    FIELD_DURA,
    FIELD_HOURS,
    FIELD_MINUTES,
    FIELD_SECONDS,
    FIELD_COUNT
};

using FieldTexts = std::array<QString, FIELD_COUNT>;
using FieldSet = std::bitset<FIELD_COUNT>;

// The most pulses whose burst is still shorter than the burst period: every
// editor of the burst shape caps the pulse count with it. Above 1 kHz it is
// the period's number of milliseconds.
int32_t MaxPulses(const CSettingData& setting);

// The text a field shows for the setting.
QString ShowSettingField(const CSettingData& setting, SettingField field);
FieldTexts ShowSettingFields(const CSettingData& setting);

// A field left with a text other than its value's, with what every field
// shows now.
FieldSet CommitSettingField(CSettingData& setting, SettingField field, const FieldTexts& texts);
// A spin click or arrow key on a field, from the stored values. The burst
// duration's spin steps the pulse count, so a duration step is a pulse step.
FieldSet StepSettingField(CSettingData& setting, SettingField field, bool bUp);

// The polarity choice (0 "+", 1 "-", 2 "+/-") of a polarity bit set, and back;
// a bit set of neither or both bits is "+/-".
int PolarityChoice(uint32_t ulPola);
uint32_t PolarityBits(int nChoice);

// How many steps the setting expands to and how long they run together.
QString ExecSummaryText(const CSettingData& setting);
