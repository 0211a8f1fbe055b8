#pragma once

#include "data/ChoiceTable.h"
#include "data/StepAllocator.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class CKsxReader;
class CKsxWriter;

// Judgement of a step.
enum Judgement : int32_t { RESULT_NONE = 0, RESULT_FAIL = 1, RESULT_PASS = 2 };

inline constexpr ChoiceItem kResultChoices[] = {
    {"------", RESULT_NONE},
    {"FAIL", RESULT_FAIL},
    {"PASS", RESULT_PASS},
};

// One test step: a fully resolved parameter set for the generator plus the
// operator's judgement and comment. Plain value type; copying copies everything.
class CExecData
{
public:
    uint32_t m_ulMachineType = 0;
    int32_t m_nPola = 1;
    int32_t m_lVolt = 500;
    int32_t m_lFreq = 5000;
    int32_t m_lPulseCount = 75;
    int32_t m_lBurstPeriod = 300;
    int32_t m_lBurstDura = 15000;
    int32_t m_nOutputPort = 0;
    int32_t m_nOutputDetail = 0;
    uint32_t m_ulInjLine = 15;
    int32_t m_nSync = 0;
    int32_t m_lAngle = 0;
    int32_t m_lTestTime = 60;
    int32_t m_nResult = RESULT_NONE;
    QString m_strComment;

    bool operator==(const CExecData&) const = default;

    // The text of one item (ITEM_POLARITY..ITEM_COMMENT). An out-of-range
    // polarity, output port, configuration, sync or result shows as its
    // corrected value would.
    QString GetItemText(int nItem) const;
    // The same added to text, without a QString: how long listings are
    // written. The tables are ASCII; the comment comes in UTF-8.
    void AppendItemText(int nItem, std::string& text) const;

    // Puts those fields back into range, so the step holds what it shows and
    // what is sent; done wherever steps come in (expansion, loading, a judgement).
    void CorrectFields();
    // The judgement as CorrectFields leaves it.
    int32_t CorrectedResult() const { return CorrectedChoices().nResult; }

    // One step group of a setting file; Load gives LOAD_OK or
    // LOAD_VERSION_ERROR. Judgement and comment are not part of the file.
    void Store(CKsxWriter& ar) const;
    int Load(CKsxReader& ar);

private:
    struct Choices {
        int32_t nPola, nOutputPort, nOutputDetail, nSync, nResult;
    };
    Choices CorrectedChoices() const;
};

// The steps of a document in run order.
using CExecList = std::vector<CExecData, StepAllocator<CExecData>>;
