#pragma once

#include "data/CSettingData.h"

// Eight steps: 500 and 1000 V, "+/-", coupling network synchronised at 0 and 90 degrees.
inline CSettingData SweepSetting()
{
    CSettingData setting;
    setting.m_ulPola = 3;
    setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 1000, 500, {}, {}};
    CSettingData::OUTPUT_PORT& cdn = setting.m_outOutput.m_aopOutputPort[0];
    cdn.m_nSync = 1;
    cdn.m_valAngle = {CSettingData::VALUE_VARIABLE, 0, 0, 0, 0, {1, 1}, {0, 90}};
    return setting;
}
