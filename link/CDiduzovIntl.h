#pragma once

#include "link/CRsBasicProtocol.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class CExecData;

// The instrument's command set: search, identity, model, status, error text,
// test timer, stop, and loading one step. Every operation returns whether the
// instrument answered properly and writes a neutral value first.
class CDiduzovIntl
{
public:
    enum Identity { IDENTITY_OLD = 0, IDENTITY_CURRENT = 1 };

    // Status bits of "QB".
    static constexpr uint8_t STATUS_RUNNING = 0x02;
    static constexpr uint8_t STATUS_ENDED = 0x04;
    static constexpr uint8_t STATUS_LINE_ON = 0x10;
    static constexpr uint8_t STATUS_ERROR = 0x20;
    static constexpr uint8_t STATUS_PAUSED = 0x80;

    static inline const QString kIdentityCurrent = QStringLiteral("ORVANTEC, DIDUZOVI");
    static inline const QString kIdentityOld = QStringLiteral("ORVANTEC, PALDOR");

    bool SearchInstrument();
    bool QueryMachineType(int* pnMachineType);
    static bool GetModelName(int nMachineType, QString& strName);
    bool StopTest();
    bool QueryStatus(uint8_t* pbyStatus);
    bool QueryErrorText(QString& strError);
    bool QueryTestTime(int* pnSeconds);
    bool SendStepParameters(const CExecData* pData);

    // How replies read; each takes the whole reply text, leading characters included.
    static int MachineTypeFromReply(const QString& strReply);
    static uint8_t StatusFromReply(const QString& strReply);
    static QString ErrorTextFromReply(const QString& strReply);
    static bool SecondsFromReply(const QString& strReply, int* pnSeconds);
    static QString ErrorText(int nCode);
    // The commands that load one step, in sending order.
    static QStringList StepCommands(const CExecData& data);

    CRsBasicProtocol m_Protocol;
    int m_nIdentity = IDENTITY_OLD;
};
