#pragma once

#include "data/ChoiceTable.h"

#include <QRect>

class QComboBox;
class QLabel;
class QString;
class QWidget;

// A drop-down list on rect, named after the label beside it.
QComboBox* AddChoiceCombo(QWidget* pParent, QLabel* pLabel, const QString& strObjectName, QRect rect);

// Fills a combo box with the texts of a choice table, in table order, each
// item holding its value as item data.
void FillChoiceCombo(QComboBox& combo, ChoiceTable table);
// Selects the item holding nValue, else the first item.
void SelectChoice(QComboBox& combo, int nValue);
// The value of the selected item.
int SelectedChoice(const QComboBox& combo);
