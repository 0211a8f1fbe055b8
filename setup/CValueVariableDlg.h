#pragma once

#include "setup/CValueSubPage.h"

class QCheckBox;

// The "Variable" page: all ten list entries, each with a box that puts it
// in use. Rows beyond the fifth are reached by scrolling.
class CValueVariableDlg : public CValueSubPage
{
    Q_OBJECT

public:
    CValueVariableDlg(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, const QString& strCaption,
                      QWidget* pParent);

    void ShowValues() override;

private:
    QCheckBox* m_apUse[CSettingData::kListSize] = {};
};
