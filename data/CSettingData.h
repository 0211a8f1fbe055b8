#pragma once

#include "data/CExecData.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

class CKsxReader;
class CKsxWriter;

// One complete burst test setting. Physical quantities are 32-bit integers
// in fixed units: volts, hertz, milliseconds (burst period), microseconds
// (burst duration), degrees and seconds. A plain value type: copying and
// assignment copy every field, the IEC level and the range table included.
class CSettingData
{
public:
    enum ValueType { VALUE_FIX, VALUE_SWEEP, VALUE_VARIABLE };

    // Slots of m_aRange.
    enum RangeSlot {
        RANGE_VOLT,
        RANGE_FREQ,
        RANGE_PULSE,
        RANGE_BURST_DURA,
        RANGE_BURST_PERIOD,
        RANGE_ANGLE,
        RANGE_NONE,
        RANGE_TEST_HOUR,
        RANGE_TEST_MIN,
        RANGE_TEST_SEC,
        RANGE_COUNT
    };

    static constexpr int kListSize = 10;
    static constexpr int kPortCount = 3;
    static constexpr int kInjBitCount = 3;

    // Far above the 332 842 steps the edit pages can ask for; a damaged
    // setting that stands for more is not expanded.
    static constexpr int64_t kMaxExecSteps = 2'000'000;

    // A quantity: one value (Fix), an upward sweep ending exactly on m_lEnd,
    // or the list entries in use (Variable). Every member keeps its value
    // whatever the type, so switching types loses nothing.
    struct VALUE {
        int32_t m_nValueType = VALUE_FIX;
        int32_t m_lValue = 0;
        int32_t m_lStart = 0;
        int32_t m_lEnd = 0;
        int32_t m_lStep = 0;
        int32_t m_abUse[kListSize] = {};
        int32_t m_alValue[kListSize] = {};

        bool operator==(const VALUE&) const = default;
    };

    struct OUTPUT_PORT {
        int32_t m_nDetail = 0;                    // line configuration; selects the entry of m_aulInjBit
        uint32_t m_aulInjBit[kInjBitCount] = {}; // injection line bits per configuration
        int32_t m_nSync = 0;                      // 1: bursts start at the angles of m_valAngle
        VALUE m_valAngle;

        // The line bits in force; none for a configuration without an entry.
        uint32_t InjBits() const;

        bool operator==(const OUTPUT_PORT&) const = default;
    };

    struct OUTPUT {
        int32_t m_nOutputPort = 0; // 0 coupling network, 1 pulse output
        OUTPUT_PORT m_aopOutputPort[kPortCount];

        // The port m_nOutputPort selects, or null when it selects no entry.
        const OUTPUT_PORT* SelectedPort() const;

        bool operator==(const OUTPUT&) const = default;
    };

    // How an edit field shows and reads one stored integer.
    struct VALUE_RANGE {
        QString m_strUnit;
        int32_t m_nExponent = 0; // shown value = stored value * 10^-m_nExponent
        int32_t m_nDecimals = 0;
        int32_t m_lMin = 0;
        int32_t m_lMax = 0;
        int32_t m_lInc = 0;

        bool operator==(const VALUE_RANGE&) const = default;
    };

    uint32_t m_ulMachineType = 0;
    int32_t m_nHWVersion = 0;
    int32_t m_nIecLevel;
    uint32_t m_ulPola; // bit 0 positive, bit 1 negative
    VALUE m_valVolt;
    VALUE m_valFreq; // only m_lValue takes part in steps
    int32_t m_lPalseCount;
    int32_t m_lBurstPeriod;
    int32_t m_lBurstDura;
    OUTPUT m_outOutput;
    int32_t m_lTestTime;
    std::array<VALUE_RANGE, RANGE_COUNT> m_aRange; // memory only

    CSettingData();

    // Every field but the machine type and the hardware version to its default.
    void SetDefault();

    static int32_t GetValueCount(const VALUE& value);
    // *pbFound is set only when a Variable list entry gives the value.
    static int32_t GetValueAt(const VALUE& value, int32_t nIndex, bool* pbFound = nullptr);
    static QString FormatRangeValue(const VALUE_RANGE& range, int32_t lValue);
    static int32_t ParseRangeValue(const VALUE_RANGE& range, QStringView text);

    // How many steps the setting stands for (saturating, never overflowing).
    int64_t GetExecCount() const;
    // Replaces the list with the steps of the setting: voltage slowest, then
    // polarity, then angle. Returns false, leaving the list empty, when the
    // setting stands for more than kMaxExecSteps steps.
    bool MakeExecList(CExecList& list) const;

    QString GetItemText(int nItem) const;

    // The setting block of a setting file; Load gives LOAD_OK,
    // LOAD_VERSION_ERROR or, after reading the whole block, LOAD_OTHER_MACHINE.
    // Load leaves the IEC level and the range table alone.
    void Store(CKsxWriter& ar) const;
    int Load(CKsxReader& ar, uint32_t ulExpectedMachineType);

    bool operator==(const CSettingData&) const = default;

private:
    CExecData TemplateStep(const OUTPUT_PORT* pPort) const;
};
