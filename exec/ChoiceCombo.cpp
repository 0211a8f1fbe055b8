/*
 * Builds and fills combo boxes whose items carry their value as item data, so choices are set and
 * read by value, not row.
 */
#include "exec/ChoiceCombo.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

QComboBox* AddChoiceCombo(QWidget* pParent, QLabel* pLabel, const QString& strObjectName, QRect rect)
{
    auto* pCombo = new QComboBox(pParent);
    pCombo->setObjectName(strObjectName);
    pCombo->setAccessibleName(pLabel->text());
    pCombo->setGeometry(rect);
    pLabel->setBuddy(pCombo);
    return pCombo;
}

void FillChoiceCombo(QComboBox& combo, ChoiceTable table)
{
    combo.clear();
    for (const ChoiceItem& item : table)
        combo.addItem(QString::fromLatin1(item.text), item.value);
}

void SelectChoice(QComboBox& combo, int nValue)
{
    // findData gives -1 for an unknown value, which max turns into row 0.
    combo.setCurrentIndex(std::max(combo.findData(nValue), 0));
}

int SelectedChoice(const QComboBox& combo)
{
    return combo.currentData().toInt();
}
