/*
 * Turns what a test run asks of the instrument into two-letter commands and reads the answers back
 * into numbers and texts. A search opens the port and records the identity, which later decides
 * whether the model is asked for. Queries hand the reply kept by m_Protocol to static decoders
 * that need no port, while actions report only whether the command was acknowledged.
 */
#include "link/CDiduzovIntl.h"

#include "data/CExecData.h"
#include "data/MachineType.h"
#include "link/LeadingInt.h"
#include "link/PortList.h"

namespace {

// Every query reply starts with two characters that carry no data.
constexpr int kReplyHead = 2;

// Indexed by the instrument's error code, so the order is fixed: entry 6 must stay the text for
// ERROR_EUT_FAIL, and entry 0 stands for no error.
const char* const kErrorTexts[] = {
    "",
    "EMERGENCY STOP\nCheck safety.",
    "SYSTEM ERROR\nPlease call the Customer Service Center.",
    "Unknown Error",
    "LINE SYNC. ERROR\nAC power not connected",
    "LINE SYNC ERROR\nTest stopped.",
    "EUT FAIL\nFail input detected.",
    "FAN ERROR\nThe fan has failed.",
    "TITLE IS PROTECTED\nYou cannot save, overwrite or delete this title.",
    "PULSE OUTPUT ERROR\nServicing required.",
};

} // namespace

bool CDiduzovIntl::SearchInstrument()
{
    CRsPort& port = m_Protocol.Port();
    // Gives up any open link, even a working one, so callers that want to keep it must not search.
    port.Close();
    m_portsInUse.clear();
    for (int nPort : CRsPort::EnumeratePorts()) {
        const bool bOpened = port.Open(nPort);
        if (port.WasInUse())
            m_portsInUse << PortList::devices().value(nPort - 1);
        if (bOpened && m_Protocol.Query(QStringLiteral("QA"))) {
            const QString strReply = m_Protocol.GetReply();
            m_strIdentityText = strReply.mid(kReplyHead);
            // The older identity wins when a reply holds both.
            if (strReply.contains(kIdentityOld)) {
                m_nIdentity = IDENTITY_OLD;
                return true;
            }
            if (strReply.contains(kIdentityCurrent)) {
                m_nIdentity = IDENTITY_CURRENT;
                return true;
            }
        }
        port.Close();
    }
    return false;
}

CDiduzovIntl::Found CDiduzovIntl::FindInstrument()
{
    Found found;
    found.bFound = SearchInstrument();
    found.portsInUse = m_portsInUse;
    if (!found.bFound)
        return found;
    // Copied only on success, because these members can still hold values from an earlier search.
    found.nIdentity = m_nIdentity;
    found.strIdentityText = m_strIdentityText;
    found.nPort = PortNumber();
    found.strDevice = DevicePath();
    int nMachineType = 0;
    // The model stays without a value for the older identity or a failed query, whereas a reply
    // that matches no listed model gives 0.
    if (m_nIdentity == IDENTITY_CURRENT && QueryMachineType(&nMachineType))
        found.nMachineType = nMachineType;
    return found;
}

QString CDiduzovIntl::Found::NotFoundText() const
{
    if (portsInUse.isEmpty())
        return QStringLiteral("No instrument found.");
    QStringList lines;
    for (const QString& strDevice : portsInUse)
        lines << QStringLiteral("The port %1 is in use by another program.").arg(strDevice);
    return lines.join(u'\n');
}

bool CDiduzovIntl::QueryMachineType(int* pnMachineType)
{
    *pnMachineType = 0;
    if (!m_Protocol.Query(QStringLiteral("QT")))
        return false;
    *pnMachineType = MachineTypeFromReply(m_Protocol.GetReply());
    return true;
}

bool CDiduzovIntl::QueryModel(int* pnMachineType)
{
    *pnMachineType = 0;
    // The older identity counts as success with type 0, and nothing is sent.
    return m_nIdentity != IDENTITY_CURRENT || QueryMachineType(pnMachineType);
}

int CDiduzovIntl::MachineTypeFromReply(const QString& strReply)
{
    for (const MachineType::Model& model : MachineType::kModels) {
        // The whole reply is compared, so qtReply has to include the two leading characters that
        // the other decoders skip.
        if (strReply == QLatin1String(model.qtReply))
            return model.code;
    }
    return 0;
}

bool CDiduzovIntl::GetModelName(int nMachineType, QString& strName)
{
    strName = MachineType::DisplayName(nMachineType);
    return MachineType::Find(nMachineType) != nullptr;
}

// False can also mean that the acknowledgement was lost after the instrument took the command, so
// a blind repeat could pause the test just started.
bool CDiduzovIntl::StartTest()
{
    return m_Protocol.SendCommand(QStringLiteral("CA"));
}

bool CDiduzovIntl::StopTest()
{
    return m_Protocol.SendCommand(QStringLiteral("CB"));
}

bool CDiduzovIntl::LineOn()
{
    return m_Protocol.SendCommand(QStringLiteral("CC"));
}

bool CDiduzovIntl::LineOff()
{
    return m_Protocol.SendCommand(QStringLiteral("CD"));
}

bool CDiduzovIntl::ResetError()
{
    return m_Protocol.SendCommand(QStringLiteral("PN"));
}

// A port that is open and still there keeps its instrument: a silent one is
// not searched for elsewhere.
bool CDiduzovIntl::Reconnect()
{
    if (IsConnected() && !m_Protocol.Port().IsLost())
        return false;
    return SearchInstrument();
}

bool CDiduzovIntl::QueryStatus(uint8_t* pbyStatus)
{
    *pbyStatus = 0;
    if (!m_Protocol.Query(QStringLiteral("QB")))
        return false;
    *pbyStatus = StatusFromReply(m_Protocol.GetReply());
    return true;
}

uint8_t CDiduzovIntl::StatusFromReply(const QString& strReply)
{
    const QByteArray status = strReply.toLatin1().mid(kReplyHead);
    // Each character carries a nibble in its low four bits; a missing one counts 0.
    const uint8_t c0 = status.size() > 0 ? static_cast<uint8_t>(status[0]) : 0;
    const uint8_t c1 = status.size() > 1 ? static_cast<uint8_t>(status[1]) : 0;
    // The first character gives the low nibble and the second the high one; the cast drops what
    // the shift pushes past bit 7. Data characters "21" are 0x32 and 0x31, giving 0x10 ^ 0x02 =
    // 0x12: running with the line on.
    return static_cast<uint8_t>((c1 << 4) ^ (c0 & 0x0F));
}

bool CDiduzovIntl::QueryErrorText(QString& strError)
{
    strError.clear();
    const bool bResult = m_Protocol.Query(QStringLiteral("QQ"));
    // After a failed query the reply is empty, which reads as code 0 and so gives an empty text.
    strError = ErrorTextFromReply(m_Protocol.GetReply());
    return bResult;
}

QString CDiduzovIntl::ErrorTextFromReply(const QString& strReply)
{
    return ErrorText(LeadingInt(QStringView(strReply).mid(kReplyHead)));
}

QString CDiduzovIntl::ErrorText(int nCode)
{
    // LeadingInt() can return a negative or saturated number, which must not reach the array.
    if (nCode < 0 || nCode >= static_cast<int>(std::size(kErrorTexts)))
        return QStringLiteral("Unknown Error");
    return QString::fromLatin1(kErrorTexts[nCode]);
}

bool CDiduzovIntl::QueryTestTime(int* pnSeconds)
{
    *pnSeconds = 0;
    m_Protocol.Query(QStringLiteral("QF"));
    // A failed query left the reply empty, so the missing slashes make this return false.
    return SecondsFromReply(m_Protocol.GetReply(), pnSeconds);
}

bool CDiduzovIntl::SecondsFromReply(const QString& strReply, int* pnSeconds)
{
    *pnSeconds = 0;
    const QStringView text = QStringView(strReply).mid(kReplyHead);
    const qsizetype nFirst = text.indexOf(u'/');
    if (nFirst < 0)
        return false;
    const qsizetype nSecond = text.indexOf(u'/', nFirst + 1);
    if (nSecond < 0)
        return false;
    // Summed in 64 bits because a saturated hour field times 3600 overflows an int. The data
    // "1/02/03" gives 3600 + 120 + 3 = 3723.
    const qint64 nTotal = qint64(LeadingInt(text.left(nFirst))) * 3600
                          + qint64(LeadingInt(text.mid(nFirst + 1, nSecond - nFirst - 1))) * 60
                          + LeadingInt(text.mid(nSecond + 1));
    *pnSeconds = static_cast<int>(std::clamp<qint64>(nTotal, INT32_MIN, INT32_MAX));
    return true;
}

QStringList CDiduzovIntl::StepCommands(const CExecData& data)
{
    const int32_t t = data.m_lTestTime;
    // Divisions are whole-number: m_lFreq 605 is sent as PE60, and 3723 seconds as PF1/2/3.
    QStringList commands = {
        QStringLiteral("PC%1").arg(data.m_nPola),
        QStringLiteral("PD%1").arg(data.m_lVolt),
        QStringLiteral("PE%1").arg(data.m_lFreq / 10),
        QStringLiteral("PF%1/%2/%3").arg(t / 3600).arg(t % 3600 / 60).arg(t % 60),
        QStringLiteral("PG%1").arg(data.m_lBurstPeriod),
        QStringLiteral("PH%1").arg(data.m_lPulseCount),
    };
    if (data.m_nOutputPort != 0) {
        commands.append(QStringLiteral("PI%1").arg(data.m_nOutputPort));
    } else {
        // Setting bit 0x20 keeps the mask character out of the range below 0x20, where 0x03 would
        // end the frame early as ETX. A mask of 0x03 becomes '#', so with detail 2 the command is
        // PI0#2.
        const QChar lines(static_cast<char16_t>((data.m_ulInjLine & 0xFF) | 0x20));
        commands.append(QStringLiteral("PI0") + lines + QString::number(data.m_nOutputDetail));
    }
    commands.append(QStringLiteral("PJ%1").arg(data.m_nSync));
    if (data.m_nSync == 1)
        commands.append(QStringLiteral("PK%1").arg(data.m_lAngle));
    return commands;
}

bool CDiduzovIntl::SendStepParameters(const CExecData* pData)
{
    if (!m_Protocol.Query(QStringLiteral("QA")))
        return false;
    // Refuse a reply that is the bare identity text: a well-formed reply always
    // carries its two leading characters first.
    if (m_Protocol.GetReply().startsWith(kIdentityCurrent))
        return false;
    // Stops at the first refusal; nothing here takes back the commands already acknowledged, so a
    // step may be left half loaded.
    for (const QString& strCommand : StepCommands(*pData)) {
        if (!m_Protocol.SendCommand(strCommand))
            return false;
    }
    return true;
}
