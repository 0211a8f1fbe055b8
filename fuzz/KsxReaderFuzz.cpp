// Feeds any bytes to the document as it loads an opened file, through the
// same bounded path, then renders and expands what was read, as the views
// would: damaged values must stay harmless all the way.
#include "data/CKestrixDoc.h"
#include "data/ItemText.h"

#include <QBuffer>
#include <cstdint>

namespace {

// Keeps each input fast; larger settings are refused by MakeExecList's own cap.
constexpr int64_t kMaxStepsToExpand = 10000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    buffer.open(QIODevice::ReadOnly);
    CKestrixDoc doc;
    doc.LoadFile(buffer, 1);
    for (int nItem = 0; nItem <= ITEM_COMMENT + 1; ++nItem) {
        doc.m_Setting.GetItemText(nItem);
        for (const CExecData& step : doc.m_listExecData)
            step.GetItemText(nItem);
    }
    if (doc.m_Setting.GetExecCount() <= kMaxStepsToExpand)
        doc.MakeExecList();
    return 0;
}
