/*
 * Each setter writes only when the text differs from the one the widget holds. DescribeValues
 * first copies the present values into the descriptions, then keeps them in step through the
 * change signals.
 */
#include "ui/AccessibleNames.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace AccessibleNames {

void SetName(QWidget& widget, const QString& strName)
{
    if (widget.accessibleName() != strName)
        widget.setAccessibleName(strName);
}

void SetDescription(QWidget& widget, const QString& strDescription)
{
    if (widget.accessibleDescription() != strDescription)
        widget.setAccessibleDescription(strDescription);
}

void DescribeValues(QWidget& form)
{
    for (QLineEdit* pEdit : form.findChildren<QLineEdit*>()) {
        SetDescription(*pEdit, pEdit->text());
        // The edit is also the context object, so the connection ends with it and the captured
        // pointer cannot outlive it.
        QObject::connect(pEdit, &QLineEdit::textChanged, pEdit,
                         [pEdit](const QString& strText) { SetDescription(*pEdit, strText); });
    }
    for (QComboBox* pCombo : form.findChildren<QComboBox*>()) {
        SetDescription(*pCombo, pCombo->currentText());
        QObject::connect(pCombo, &QComboBox::currentTextChanged, pCombo,
                         [pCombo](const QString& strText) { SetDescription(*pCombo, strText); });
    }
}

} // namespace AccessibleNames
