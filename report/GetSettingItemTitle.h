#pragma once

#include <QString>

class CSettingData;

// The title of an item as the report shows it for a setting: the INJ item
// is named after the output port in use, every other item by its column title.
QString GetSettingItemTitle(const CSettingData& setting, int nItem);

// The value of an item as the report shows it; under the title of the hours
// stands the whole test time ("0 h 1 m 0 s").
QString GetSettingItemValue(const CSettingData& setting, int nItem);
