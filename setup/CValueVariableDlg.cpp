/*
 * Builds one row per list entry, with a number label, a use box and the member added by AddMember,
 * inside a scroll area that fills the page. A click on a box writes m_value directly and emits
 * ValueChanged. ShowValues goes the other way and sets the boxes from m_value.
 */
#include "setup/CValueVariableDlg.h"

#include "setup/ValueRules.h"
#include "ui/DialogUnits.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 15; // dialog units

} // namespace

CValueVariableDlg::CValueVariableDlg(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range,
                                     const QString& strCaption, QWidget* pParent)
    : CValueSubPage(value, range, strCaption, pParent)
{
    setObjectName(QStringLiteral("variablePage"));
    const DialogUnits units(font());
    auto* pScroll = new QScrollArea(this);
    pScroll->setObjectName(QStringLiteral("listScroll"));
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setFocusPolicy(Qt::NoFocus); // Tab goes through the rows, which scroll into view
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* pRows = new QWidget;
    pRows->setObjectName(QStringLiteral("listRows"));
    // The rows are placed by geometry, not by a layout, so this explicit size is what gives the
    // scroll area its range; ten rows make 5 + 15 × 10 = 155 units.
    pRows->resize(units.X(125), units.Y(5 + kRowHeight * CSettingData::kListSize));
    for (int r = 0; r < CSettingData::kListSize; ++r) {
        const QString strName = strCaption + u' ' + QString::number(r + 1);
        const int y = 5 + kRowHeight * r;
        auto* pNumber = new QLabel(QString::number(r + 1), pRows);
        pNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pNumber->setGeometry(units.Rect(2, y, 14, 12));
        QCheckBox* pUse = m_apUse[r] = new QCheckBox(pRows);
        pUse->setObjectName(QStringLiteral("listUse%1").arg(r + 1));
        pUse->setAccessibleName(strName + QStringLiteral(" in use"));
        pUse->setGeometry(units.Rect(20, y, 12, 12));
        // clicked comes from the user only, so setChecked in ShowValues neither writes the value
        // back nor emits ValueChanged.
        connect(pUse, &QCheckBox::clicked, this, [this, r](bool bChecked) {
            m_value.m_abUse[r] = bChecked ? 1 : 0;
            emit ValueChanged();
        });
        AddMember(MEMBER_LIST + r, strName, pRows, 35, y, 12);
    }
    pScroll->setWidget(pRows);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pScroll);
    // Must follow the loop, since it goes through the m_apUse pointers set there.
    ShowValues();
}

void CValueVariableDlg::ShowValues()
{
    CValueSubPage::ShowValues();
    for (int r = 0; r < CSettingData::kListSize; ++r)
        m_apUse[r]->setChecked(m_value.m_abUse[r] != 0);
}
