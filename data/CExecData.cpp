/*
 * Turns one test step into display text, and into its group in a setting file and back. Text and
 * correction share CorrectedChoices, so a step reads the same before and after CorrectFields.
 * Store and Load share ExchangeItems, so both follow one item order. Load leaves the values as
 * read; CKestrixDoc::LoadExecList then sets the machine type and corrects the fields.
 */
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
    // The order of these calls is the file layout: labels are skipped on reading, so a moved or
    // inserted item would put the values of existing files into the wrong fields.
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

void AppendFrequency(std::string& text, int32_t lFreq)
{
    // From 10000 up the division drops the remainder, so 12500 gives 12.
    if (lFreq >= 10000)
        AppendInteger(text, lFreq / 1000);
    else
        AppendThousandths(text, lFreq, lFreq >= 1000 ? 1 : 2);
}

void AppendChoice(std::string& text, ChoiceTable table, int value)
{
    if (const char* szText = ChoiceChars(table, value))
        text += szText;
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
    // The table follows the corrected port: a stored port of 5 becomes 0, and the configuration is
    // checked against the table of port 0. A negative port stays and has no table, so its
    // configuration is kept; a limit of 0 would turn every non-negative one into 0.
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
    if (nItem == ITEM_COMMENT)
        return m_strComment;
    std::string text;
    AppendItemText(nItem, text);
    return TextOf(text);
}

void CExecData::AppendItemText(int nItem, std::string& text) const
{
    const Choices c = CorrectedChoices();
    switch (nItem) {
    case ITEM_POLARITY:
        return AppendChoice(text, kPolarityChoices, c.nPola);
    case ITEM_VOLTAGE:
        return AppendInteger(text, m_lVolt);
    case ITEM_FREQUENCY:
        return AppendFrequency(text, m_lFreq);
    case ITEM_PULSE:
        return AppendInteger(text, m_lPulseCount);
    case ITEM_BURST_DURA:
        return AppendThousandths(text, m_lBurstDura, 2);
    case ITEM_BURST_PERIOD:
        return AppendInteger(text, m_lBurstPeriod);
    case ITEM_TEST_HOUR:
        // The three time items split one count of seconds: 3725 gives 1, 2 and 5. Hours do not
        // wrap at a day, so 90000 gives 25.
        return AppendInteger(text, m_lTestTime / 3600);
    case ITEM_TEST_MIN:
        return AppendInteger(text, m_lTestTime % 3600 / 60, 2);
    case ITEM_TEST_SEC:
        return AppendInteger(text, m_lTestTime % 60, 2);
    case ITEM_OUTPUT_PORT:
        return AppendChoice(text, kOutputPortChoices, c.nOutputPort);
    case ITEM_OUTPUT_LINES:
        return AppendChoice(text, DetailChoices(c.nOutputPort), c.nOutputDetail);
    case ITEM_INJ:
        return AppendLineNames(text, LineNames(c.nOutputPort, c.nOutputDetail), m_ulInjLine);
    case ITEM_SYNC:
        if (c.nOutputPort == 0)
            AppendChoice(text, kSyncChoices, c.nSync);
        return;
    case ITEM_ANGLE:
        // The angle shows only with port 0 and sync 1; otherwise dashes replace it, whatever
        // m_lAngle holds.
        if (c.nOutputPort == 0 && c.nSync == 1)
            AppendInteger(text, m_lAngle);
        else
            text += "------";
        return;
    case ITEM_RESULT:
        return AppendChoice(text, kResultChoices, c.nResult);
    case ITEM_COMMENT:
        text += m_strComment.toStdString();
        return;
    default:
        return;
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
    // Built once, on the first load, from a default step. The marker and items must match those of
    // Store, or written groups would no longer be recognised.
    static const CKsxImage image([](auto& archive) {
        const CExecData step;
        archive.Marker(kStepVersion);
        ExchangeItems(archive, step);
    });
    // The item-by-item path below starts again at the version text, so it relies on a failed match
    // leaving the reader at the start of the group.
    if (const char* pGroup = ar.TakeImage(image)) {
        CKsxImage::Values values(image, pGroup);
        ExchangeItems(values, *this);
        return LOAD_OK;
    }
    // Both versions share one layout. Any other text returns before a field is touched.
    if (!ar.ReadTextOneOf({kStepVersion, "Exec Data Ver.1.0.1.0"}))
        return LOAD_VERSION_ERROR;
    // A read that fails here still ends in LOAD_OK; CKestrixDoc finds it through the reader's
    // Failed().
    ExchangeItems(ar, *this);
    return LOAD_OK;
}
