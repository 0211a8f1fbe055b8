#pragma once

#include "data/CKestrixDoc.h"
#include "data/CSettingData.h"

// The largest setting the edit pages allow: 461 voltages (200 to 4800 V by
// 10) x "+/-" x 361 angles (0 to 360 by 1), 332 842 steps.
inline CSettingData LargestSetting()
{
    CSettingData setting;
    setting.m_ulMachineType = 1;
    setting.m_valVolt.m_nValueType = CSettingData::VALUE_SWEEP;
    setting.m_valVolt.m_lStart = 200;
    setting.m_valVolt.m_lEnd = 4800;
    setting.m_valVolt.m_lStep = 10;
    setting.m_ulPola = 3;
    CSettingData::OUTPUT_PORT& port = setting.m_outOutput.m_aopOutputPort[0];
    port.m_nSync = 1;
    port.m_valAngle.m_nValueType = CSettingData::VALUE_SWEEP;
    port.m_valAngle.m_lStart = 0;
    port.m_valAngle.m_lEnd = 360;
    port.m_valAngle.m_lStep = 1;
    return setting;
}

// That setting expanded and saved at strPath, as the program saves it.
inline void SaveLargestSetting(const QString& strPath)
{
    CKestrixDoc doc;
    doc.m_Setting = LargestSetting();
    doc.MakeExecList();
    doc.SaveFile(strPath);
}
