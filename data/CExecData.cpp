#include "data/CExecData.h"

#include "data/CKsxImage.h"
#include "data/CKsxReader.h"
#include "data/CKsxWriter.h"
#include "data/ItemText.h"
#include "data/LoadResult.h"
#include "data/NumberText.h"
#include "data/SettingChoices.h"

namespace {

constexpr const char* kStepVersion = "Exec Data Ver.1.0.0.0";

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

// A choice field with a value of nLimit or more put back to nFallback.
// Negative values stay, and show as an empty text.
int32_t Corrected(int32_t nField, int32_t nLimit, int32_t nFallback)
{
    return nField >= nLimit ? nFallback : nField;
}

QString FrequencyText(int32_t lFreq)
{
    if (lFreq >= 10000)
        return QString::number(lFreq / 1000);
    return FixedText(lFreq / 1000.0, lFreq >= 1000 ? 1 : 2);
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

// The choice fields as CorrectFields leaves them.
CExecData::Choices CExecData::CorrectedChoices() const
{
    Choices c;
    c.nPola = Corrected(m_nPola, 3, 1);
    c.nOutputPort = Corrected(m_nOutputPort, 2, 0);
    const ChoiceTable details = DetailChoices(c.nOutputPort);
    c.nOutputDetail = details.empty() ? m_nOutputDetail : Corrected(m_nOutputDetail, int32_t(details.size()), 0);
    c.nSync = c.nOutputPort == 0 ? Corrected(m_nSync, 2, 0) : m_nSync;
    c.nResult = Corrected(m_nResult, 3, 0);
    return c;
}

void CExecData::CorrectFields()
{
    const Choices c = CorrectedChoices();
    m_nPola = c.nPola;
    m_nOutputPort = c.nOutputPort;
    m_nOutputDetail = c.nOutputDetail;
    m_nSync = c.nSync;
    m_nResult = c.nResult;
}

QString CExecData::GetItemText(int nItem) const
{
    const Choices c = CorrectedChoices();
    switch (nItem) {
    case ITEM_POLARITY:
        return ChoiceText(kPolarityChoices, c.nPola);
    case ITEM_VOLTAGE:
        return QString::number(m_lVolt);
    case ITEM_FREQUENCY:
        return FrequencyText(m_lFreq);
    case ITEM_PULSE:
        return QString::number(m_lPulseCount);
    case ITEM_BURST_DURA:
        return FixedText(m_lBurstDura / 1000.0, 2);
    case ITEM_BURST_PERIOD:
        return QString::number(m_lBurstPeriod);
    case ITEM_TEST_HOUR:
        return IntegerText(m_lTestTime / 3600);
    case ITEM_TEST_MIN:
        return IntegerText(m_lTestTime % 3600 / 60, 2);
    case ITEM_TEST_SEC:
        return IntegerText(m_lTestTime % 60, 2);
    case ITEM_OUTPUT_PORT:
        return ChoiceText(kOutputPortChoices, c.nOutputPort);
    case ITEM_OUTPUT_LINES:
        return ChoiceText(DetailChoices(c.nOutputPort), c.nOutputDetail);
    case ITEM_INJ:
        return JoinLineNames(LineNames(c.nOutputPort, c.nOutputDetail), m_ulInjLine);
    case ITEM_SYNC:
        return c.nOutputPort == 0 ? ChoiceText(kSyncChoices, c.nSync) : QString();
    case ITEM_ANGLE:
        return c.nOutputPort == 0 && c.nSync == 1 ? QString::number(m_lAngle) : QStringLiteral("------");
    case ITEM_RESULT:
        return ChoiceText(kResultChoices, c.nResult);
    case ITEM_COMMENT:
        return m_strComment;
    default:
        return {};
    }
}

void CExecData::Store(CKsxWriter& ar) const
{
    ar.Marker(kStepVersion);
    ExchangeItems(ar, *this);
}

// A step group as this program writes it is recognised whole and its values
// taken in place; any other is read item by item.
int CExecData::Load(CKsxReader& ar)
{
    static const CKsxImage image([](auto& archive) {
        const CExecData step;
        archive.Marker(kStepVersion);
        ExchangeItems(archive, step);
    });
    if (const char* pGroup = ar.TakeImage(image)) {
        CKsxImage::Values values(image, pGroup);
        ExchangeItems(values, *this);
        return LOAD_OK;
    }
    if (!ar.ReadTextOneOf({kStepVersion, "Exec Data Ver.1.0.1.0"}))
        return LOAD_VERSION_ERROR;
    ExchangeItems(ar, *this);
    return LOAD_OK;
}
