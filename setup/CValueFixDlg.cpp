/*
 * Builds the page for a single value: one field bound to MEMBER_FIX, with commits and steps
 * handled by CValueSubPage.
 */
#include "setup/CValueFixDlg.h"

#include "setup/ValueRules.h"

CValueFixDlg::CValueFixDlg(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range,
                           const QString& strCaption, QWidget* pParent)
    : CValueSubPage(value, range, strCaption, pParent)
{
    setObjectName(QStringLiteral("fixPage"));
    AddMember(MEMBER_FIX, strCaption, this, 35, 15, 14);
    ShowValues();
}
