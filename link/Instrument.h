#pragma once

#include <QString>
#include <cstdint>

class CExecData;

// What a test run asks of the instrument. Every operation returns whether the
// instrument answered properly, never throws, and writes a neutral value into
// its out-parameter first. The real instrument is CDiduzovIntl; tests use a
// scripted stand-in.
class Instrument
{
public:
    // Status bits of "QB".
    static constexpr uint8_t STATUS_RUNNING = 0x02; // also while paused
    static constexpr uint8_t STATUS_ENDED = 0x04;   // the loaded step ended normally
    static constexpr uint8_t STATUS_LINE_ON = 0x10;
    static constexpr uint8_t STATUS_ERROR = 0x20;
    static constexpr uint8_t STATUS_PAUSED = 0x80;

    virtual ~Instrument() = default;

    virtual bool QueryStatus(uint8_t* pbyStatus) = 0;
    // The error's text; empty for no error or an unreadable reply.
    virtual bool QueryErrorText(QString& strError) = 0;
    // The timer of the running step, in seconds.
    virtual bool QueryTestTime(int* pnSeconds) = 0;
    // The model of the instrument as the program takes it: 0 for the older
    // firmware, which does not tell it.
    virtual bool QueryModel(int* pnMachineType) = 0;
    // Loads one step's parameters; false at the first command not acknowledged.
    virtual bool SendStepParameters(const CExecData* pData) = 0;

    virtual bool StartTest() = 0;  // "CA": starts the loaded step, or pauses and resumes a running one
    virtual bool StopTest() = 0;   // "CB"
    virtual bool LineOn() = 0;     // "CC": the EUT's supply line
    virtual bool LineOff() = 0;    // "CD"
    virtual bool ResetError() = 0; // "PN"

    // The identity as the instrument answered it, and the device it answered
    // on; empty when not known. Asked on the link thread only.
    virtual QString IdentityText() const { return {}; }
    virtual QString PortPath() const { return {}; }

    // Looks for the instrument again when its link is gone (unplugged,
    // switched off, never found); true when it answers again.
    virtual bool Reconnect() = 0;
};
