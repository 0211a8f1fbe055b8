#include "data/CExecData.h"

#include "data/CKsxReader.h"
#include "data/CKsxWriter.h"
#include "data/ItemText.h"
#include "data/LoadResult.h"
#include "data/SettingChoices.h"

namespace {

constexpr const char* kVersion = "Exec Data Ver.1.0.0.0";

// One description of the step group for both directions: the writer writes
// each label and value, the reader skips the label and reads the value.
template <class Archive, class Step> void ExchangeItems(Archive& ar, Step& step)
{
    ar.Item("[m_nPola]", step.m_nPola);
    ar.Item("[m_lVolt]", step.m_lVolt);
    ar.Item("[m_lFreq]", step.m_lFreq);
    ar.Item("[m_lBurstPeriod]", step.m_lBurstPeriod);
    ar.Item("[m_lPulseCount]", step.m_lPulseCount);
    ar.Item("[m_lBurstDura]", step.m_lBurstDura);
    ar.Item("[m_nOutputPort]", step.m_nOutputPort);
    ar.Item("[m_nOutputDetail]", step.m_nOutputDetail);
    ar.Item("[m_ulInjLine]", step.m_ulInjLine);
    ar.Item("[m_nSync]", step.m_nSync);
    ar.Item("[m_lAngle]", step.m_lAngle);
    ar.Item("[m_lTestTime]", step.m_lTestTime);
}

// The text of a choice field, after putting a value of nLimit or more back
// to nFallback. Negative values stay and show as an empty text.
QString CorrectedChoice(int32_t& nField, ChoiceTable table, int32_t nLimit, int32_t nFallback)
{
    if (nField >= nLimit)
        nField = nFallback;
    return ChoiceText(table, nField);
}

QString FrequencyText(int32_t lFreq)
{
    if (lFreq >= 10000)
        return QString::number(lFreq / 1000);
    return QString::asprintf(lFreq >= 1000 ? "%.1f" : "%.2f", lFreq / 1000.0);
}

// Configurations by port; an output port other than 0 and 1 has none.
ChoiceTable DetailChoices(int32_t nOutputPort)
{
    if (nOutputPort == 0)
        return kCdnDetailChoicesThreePhase;
    if (nOutputPort == 1)
        return kPulseDetailChoices;
    return {};
}

ChoiceTable LineNames(int32_t nOutputPort, int32_t nOutputDetail)
{
    if (nOutputPort == 0)
        return CdnLineNames(nOutputDetail);
    if (nOutputPort == 1)
        return kPulseOutLines;
    return {};
}

} // namespace

QString CExecData::GetItemText(int nItem)
{
    switch (nItem) {
    case ITEM_POLARITY:
        return CorrectedChoice(m_nPola, kPolarityChoices, 3, 1);
    case ITEM_VOLTAGE:
        return QString::number(m_lVolt);
    case ITEM_FREQUENCY:
        return FrequencyText(m_lFreq);
    case ITEM_PULSE:
        return QString::number(m_lPulseCount);
    case ITEM_BURST_DURA:
        return QString::asprintf("%.2f", m_lBurstDura / 1000.0);
    case ITEM_BURST_PERIOD:
        return QString::number(m_lBurstPeriod);
    case ITEM_TEST_HOUR:
        return QString::asprintf("%.1d", m_lTestTime / 3600);
    case ITEM_TEST_MIN:
        return QString::asprintf("%.2d", m_lTestTime % 3600 / 60);
    case ITEM_TEST_SEC:
        return QString::asprintf("%.2d", m_lTestTime % 60);
    case ITEM_OUTPUT_PORT:
        return CorrectedChoice(m_nOutputPort, kOutputPortChoices, 2, 0);
    case ITEM_OUTPUT_LINES: {
        const ChoiceTable choices = DetailChoices(m_nOutputPort);
        return choices.empty() ? QString() : CorrectedChoice(m_nOutputDetail, choices, int32_t(choices.size()), 0);
    }
    case ITEM_INJ:
        return JoinLineNames(LineNames(m_nOutputPort, m_nOutputDetail), m_ulInjLine);
    case ITEM_SYNC:
        return m_nOutputPort == 0 ? CorrectedChoice(m_nSync, kSyncChoices, 2, 0) : QString();
    case ITEM_ANGLE:
        return m_nOutputPort == 0 && m_nSync == 1 ? QString::number(m_lAngle) : QStringLiteral("------");
    case ITEM_RESULT:
        return CorrectedChoice(m_nResult, kResultChoices, 3, 0);
    case ITEM_COMMENT:
        return m_strComment;
    default:
        return {};
    }
}

void CExecData::Store(CKsxWriter& ar) const
{
    ar.Marker(kVersion);
    ExchangeItems(ar, *this);
}

int CExecData::Load(CKsxReader& ar)
{
    if (!ar.ReadTextOneOf({kVersion, "Exec Data Ver.1.0.1.0"}))
        return LOAD_VERSION_ERROR;
    ExchangeItems(ar, *this);
    return LOAD_OK;
}
