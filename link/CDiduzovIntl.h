#pragma once

#include "link/CRsBasicProtocol.h"
#include "link/Instrument.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// The instrument's command set over the serial link: search, identity, model,
// and what a test run asks of it.
class CDiduzovIntl : public Instrument
{
public:
    enum Identity { IDENTITY_OLD = 0, IDENTITY_CURRENT = 1 };
    // The error code of the EUT's fail input.
    static constexpr int ERROR_EUT_FAIL = 6;

    static inline const QString kIdentityCurrent = QStringLiteral("ORVANTEC, DIDUZOVI");
    static inline const QString kIdentityOld = QStringLiteral("ORVANTEC, PALDOR");

    // Looks for the instrument on the ports of the port list in order and
    // leaves the first that answers open; false, with the port closed, when
    // none does. Ports that another program holds are passed over.
    bool SearchInstrument();
    bool QueryMachineType(int* pnMachineType);

    // What a search found: the port, the identity and, for the current
    // identity, the model (none when it did not tell).
    struct Found {
        bool bFound = false;
        int nIdentity = IDENTITY_OLD;
        std::optional<int> nMachineType;
        int nPort = 0;
        QString strDevice;
        QString strIdentityText; // the identity as the instrument answered it
        QStringList portsInUse; // devices another program held during the search

        // What a search that found nothing says: the ports in use, one a
        // line, or "No instrument found.".
        QString NotFoundText() const;
    };
    // Searches the ports, then asks the model of an instrument with the
    // current firmware: what the program does at start-up.
    Found FindInstrument();
    static bool GetModelName(int nMachineType, QString& strName);

    bool QueryModel(int* pnMachineType) override;
    bool QueryStatus(uint8_t* pbyStatus) override;
    bool QueryErrorText(QString& strError) override;
    bool QueryTestTime(int* pnSeconds) override;
    bool SendStepParameters(const CExecData* pData) override;
    bool StartTest() override;
    bool StopTest() override;
    bool LineOn() override;
    bool LineOff() override;
    bool ResetError() override;
    bool Reconnect() override;

    // The identity given at the last successful search.
    int GetIdentity() const { return m_nIdentity; }
    bool IsConnected() const { return m_Protocol.Port().IsOpen(); }
    int PortNumber() const { return m_Protocol.Port().PortNumber(); }
    QString DevicePath() const { return m_Protocol.Port().DevicePath(); }
    QString IdentityText() const override { return m_strIdentityText; }
    QString PortPath() const override { return DevicePath(); }
    // Lets go of the port, dropping RTS and DTR.
    void Close() { m_Protocol.Port().Close(); }

    // How replies read; each takes the whole reply text, leading characters included.
    static int MachineTypeFromReply(const QString& strReply);
    static uint8_t StatusFromReply(const QString& strReply);
    static QString ErrorTextFromReply(const QString& strReply);
    static bool SecondsFromReply(const QString& strReply, int* pnSeconds);
    static QString ErrorText(int nCode);
    // The commands that load one step, in sending order.
    static QStringList StepCommands(const CExecData& data);

private:
    CRsBasicProtocol m_Protocol;
    int m_nIdentity = IDENTITY_OLD;
    QString m_strIdentityText;
    QStringList m_portsInUse; // by the last search
};
