#pragma once

#include "setup/CValueSubPage.h"

// The "Sweep" page: START, END and STEP of an upward sweep; START never
// passes END.
class CValueSweepDlg : public CValueSubPage
{
    Q_OBJECT

public:
    CValueSweepDlg(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, const QString& strCaption,
                   QWidget* pParent);
};
