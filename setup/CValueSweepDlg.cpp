/*
 * Builds the page with the start, end and step of a sweep as three rows, each bound to its member
 * by CValueSubPage.
 */
#include "setup/CValueSweepDlg.h"

#include "setup/ValueRules.h"
#include "ui/DialogUnits.h"

#include <QLabel>

CValueSweepDlg::CValueSweepDlg(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range,
                               const QString& strCaption, QWidget* pParent)
    : CValueSubPage(value, range, strCaption, pParent)
{
    setObjectName(QStringLiteral("sweepPage"));
    const DialogUnits units(font());
    static const char* const kLabels[] = {"START", "END", "STEP"};
    for (int i = 0; i < 3; ++i) {
        const QString strLabel = QLatin1String(kLabels[i]);
        // The rows lie at 15, 35 and 55. MEMBER_START + i requires the start, end and step members
        // to be consecutive, in the order of kLabels.
        const int y = 15 + 20 * i;
        auto* pLabel = new QLabel(strLabel, this);
        pLabel->setGeometry(units.Rect(5, y + 3, 30, 10));
        AddMember(MEMBER_START + i, strCaption + u' ' + strLabel, this, 35, y, 14);
    }
    ShowValues();
}
