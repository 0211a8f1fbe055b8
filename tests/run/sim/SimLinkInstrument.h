#pragma once

#include "link/Instrument.h"
#include "sim/SimInstrument.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class VirtualClock;

// The host's side of the serial protocol, spoken in-process to the
// simulator's protocol engine on a virtual clock: every byte on the line
// takes its time at 9600 baud, and a byte that does not come costs the
// host's 500 ms wait. Replies are read as the program reads them. Every
// command is logged with the time it went out and how it was answered.
class SimLinkInstrument : public Instrument
{
public:
    struct Sent {
        qint64 nAtMs = 0;     // when its frame went out
        qint64 nDoneMs = 0;   // when its answer had come, or the wait ended
        QString strCommand;
        bool bAnswered = false;
        QString strReply;     // a query's reply text
    };

    SimLinkInstrument(VirtualClock& clock, int nModel);

    SimInstrument& Engine() { return m_engine; }
    // The engine's own time, moved up to now: a step may end meanwhile.
    SimInstrument& EngineNow();
    const std::vector<Sent>& Log() const { return m_log; }

    bool QueryStatus(uint8_t* pbyStatus) override;
    bool QueryErrorText(QString& strError) override;
    bool QueryTestTime(int* pnSeconds) override;
    bool QueryModel(int* pnMachineType) override;
    bool SendStepParameters(const CExecData* pData) override;
    bool StartTest() override { return Command("CA"); }
    bool StopTest() override { return Command("CB"); }
    bool LineOn() override { return Command("CC"); }
    bool LineOff() override { return Command("CD"); }
    bool ResetError() override { return Command("PN"); }
    bool Reconnect() override { return Query("QA").has_value(); }

private:
    bool Command(const QByteArray& text);
    std::optional<QString> Query(const QByteArray& text);
    // One exchange: the answer's bytes, nullopt when what was waited for did not come.
    std::optional<QByteArray> Exchange(const QByteArray& text, bool bQuery);
    void Feed(const QByteArray& bytes);
    QByteArray Output();
    SimInstrument::Clock::time_point Now() const;

    VirtualClock& m_clock;
    SimInstrument m_engine;
    std::vector<Sent> m_log;
};
