/*
 * Words a setting's items for the report, treating two specially: ITEM_INJ's title depends on the
 * output port, and ITEM_TEST_HOUR's value joins hours, minutes and seconds; others pass through.
 */
#include "report/GetSettingItemTitle.h"

#include "data/CSettingData.h"
#include "data/ItemText.h"

QString GetSettingItemTitle(const CSettingData& setting, int nItem)
{
    if (nItem == ITEM_INJ)
        return setting.m_outOutput.m_nOutputPort != 0 ? "PULSE OUT" : "CDN";
    return GetItemTitle(nItem);
}

QString GetSettingItemValue(const CSettingData& setting, int nItem)
{
    if (nItem == ITEM_TEST_HOUR)
        return setting.GetItemText(ITEM_TEST_HOUR) + " h " + setting.GetItemText(ITEM_TEST_MIN) + " m "
               + setting.GetItemText(ITEM_TEST_SEC) + " s";
    return setting.GetItemText(nItem);
}
