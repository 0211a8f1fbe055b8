#include "report/GetSettingItemTitle.h"

#include "data/CSettingData.h"
#include "data/ItemText.h"

QString GetSettingItemTitle(const CSettingData& setting, int nItem)
{
    if (nItem == ITEM_INJ)
        return setting.m_outOutput.m_nOutputPort != 0 ? "PULSE OUT" : "CDN";
    return GetItemTitle(nItem);
}
