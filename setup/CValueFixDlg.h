#pragma once

#include "setup/CValueSubPage.h"

// The "Fix" page: the one value of a quantity.
class CValueFixDlg : public CValueSubPage
{
    Q_OBJECT

public:
    CValueFixDlg(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, const QString& strCaption,
                 QWidget* pParent);
};
