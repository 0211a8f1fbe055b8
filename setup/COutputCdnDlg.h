#pragma once

#include "setup/CChildPage.h"

class CSettingData;
class CValueDlg;
class QCheckBox;
class QComboBox;

// The coupling network's output page: the line configuration (PHASE), the
// EUT lines bursts are injected into, the synchronisation with the mains
// (LINE SYNC) and the phase angle(s), greyed out while asynchronous. Each
// configuration keeps its own lines.
class COutputCdnDlg : public CChildPage
{
    Q_OBJECT

public:
    static constexpr int kLineBoxes = 5;

    COutputCdnDlg(CSettingData& setting, QWidget* pParent);

signals:
    void OutputChanged();

private:
    void CreateControls();
    void OnDetailChanged();
    void OnSyncChanged();
    void ApplyDetail();
    void ShowLineBoxes();
    void OnLineBox();

    CSettingData& m_setting;
    QComboBox* m_pPhase = nullptr;
    QComboBox* m_pSync = nullptr;
    QCheckBox* m_apLine[kLineBoxes] = {};
    CValueDlg* m_pAnglePage = nullptr;
};
