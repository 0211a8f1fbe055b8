/*
 * Asks who makes a change and, with bReason, why; accept() keeps the dialog open until what was
 * asked for is given, so Amender() can be read as it stands after OK.
 */
#include "exec/CAmendDlg.h"

#include "ui/MessageService.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

CAmendDlg::CAmendDlg(const QString& strWhat, const QStringList& people, const QString& strDefault, QWidget* pParent,
                     bool bReason)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("amendDialog"));
    setWindowTitle(QStringLiteral("Amendment"));
    auto* pLayout = new QFormLayout(this);
    auto* pText = new QLabel(
        bReason ? strWhat + QStringLiteral("\nThis change is an amendment: who makes it, and why?") : strWhat, this);
    pText->setWordWrap(true);
    pLayout->addRow(pText);
    m_pBy = new QComboBox(this);
    m_pBy->setObjectName(QStringLiteral("byCombo"));
    m_pBy->addItems(people);
    // The combo is not editable, so a name missing from the list leaves the first person chosen.
    // An empty list leaves an empty text, which accept() turns down.
    m_pBy->setCurrentText(strDefault);
    m_pBy->setAccessibleName(QStringLiteral("By"));
    pLayout->addRow(QStringLiteral("&By"), m_pBy);
    m_pReason = new QLineEdit(this);
    m_pReason->setObjectName(QStringLiteral("reasonEdit"));
    m_pReason->setAccessibleName(QStringLiteral("Reason"));
    pLayout->addRow(QStringLiteral("&Reason"), m_pReason);
    m_pReason->setVisible(bReason);
    // The caption is a widget of its own, made by addRow; hiding the field alone would leave
    // "Reason" standing without it.
    pLayout->labelForField(m_pReason)->setVisible(bReason);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pLayout->addRow(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CAmendDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CAmendDlg::reject);
    if (bReason)
        m_pReason->setFocus();
}

RunRecord::Amender CAmendDlg::Amender() const
{
    return {m_pBy->currentText(), m_pReason->text().trimmed()};
}

void CAmendDlg::accept()
{
    if (m_pBy->currentText().isEmpty()) {
        MessageService::Show(QStringLiteral("Choose a person of the list: add people with Option > \"People...\" first."));
        return;
    }
    // isVisibleTo tells whether the constructor hid the field, whatever the state of the window
    // itself. Without bReason an empty reason passes.
    if (m_pReason->isVisibleTo(this) && m_pReason->text().trimmed().isEmpty()) {
        MessageService::Show(QStringLiteral("An amendment needs a reason."));
        m_pReason->setFocus();
        return;
    }
    QDialog::accept();
}
