/*
 * Runs a dialog that edits a register through a list and the fields of a new entry, while the
 * subclass holds the data and supplies AddEntry, RemoveEntry, EntryTexts and Save. A subclass
 * creates its fields with AddField, then calls AddButtons, and MakeReadOnly only after that, since
 * it works on m_pButtons. Add and Remove change the subclass's data and then refill the list from
 * it; Save is called from accept alone.
 */
#include "setup/CRegisterDlg.h"

#include "ui/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

CRegisterDlg::CRegisterDlg(const QString& strTitle, const QString& strName, const QString& strListLabel,
                           QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName(strName);
    setWindowTitle(strTitle);
    m_pForm = new QFormLayout(this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("entryList"));
    m_pList->setAccessibleName(strTitle);
    m_pList->setMinimumWidth(420);
    m_pForm->addRow(strListLabel, m_pList);
}

QLineEdit* CRegisterDlg::AddField(const QString& strLabel, const QString& strName)
{
    auto* pEdit = new QLineEdit(this);
    pEdit->setObjectName(strName);
    // An "&" marks the letter of the Alt shortcut, so the label "&Name" gives the accessible name
    // "Name".
    pEdit->setAccessibleName(QString(strLabel).remove(u'&'));
    m_pForm->addRow(strLabel, pEdit);
    return pEdit;
}

void CRegisterDlg::AddButtons()
{
    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* pAdd = m_pButtons->addButton(QStringLiteral("&Add"), QDialogButtonBox::ActionRole);
    pAdd->setObjectName(QStringLiteral("addButton"));
    QPushButton* pRemove = m_pButtons->addButton(QStringLiteral("&Remove"), QDialogButtonBox::ActionRole);
    pRemove->setObjectName(QStringLiteral("removeButton"));
    m_pForm->addRow(m_pButtons);
    // Buttons with ActionRole cause neither accepted nor rejected, so these two need connections
    // of their own.
    connect(pAdd, &QPushButton::clicked, this, &CRegisterDlg::OnAdd);
    connect(pRemove, &QPushButton::clicked, this, &CRegisterDlg::OnRemove);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &CRegisterDlg::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &CRegisterDlg::reject);
}

void CRegisterDlg::MakeReadOnly(const QString& strError)
{
    MessageService::Show(
        QStringLiteral("%1\nNothing can be changed in %2 until the file is repaired.").arg(strError, windowTitle()));
    m_bReadOnly = true;
    for (QLineEdit* pEdit : findChildren<QLineEdit*>())
        pEdit->setEnabled(false);
    // Cancel has the RejectRole and stays enabled, so the dialog can still be closed.
    for (QAbstractButton* pButton : m_pButtons->buttons())
        pButton->setEnabled(m_pButtons->buttonRole(pButton) == QDialogButtonBox::RejectRole);
    m_pButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Close"));
}

// Rebuilds the whole list, which drops the current row. EntryTexts must keep the order RemoveEntry
// counts in, because OnRemove passes on the bare row number.
void CRegisterDlg::ShowEntries()
{
    m_pList->clear();
    m_pList->addItems(EntryTexts());
}

// The fields are emptied for the next entry.
void CRegisterDlg::OnAdd()
{
    QString strError;
    // A refused entry stays in the fields, so the user can correct it.
    if (!AddEntry(strError)) {
        MessageService::Show(strError);
        return;
    }
    const QList<QLineEdit*> fields = findChildren<QLineEdit*>();
    for (QLineEdit* pEdit : fields)
        pEdit->clear();
    ShowEntries();
    if (!fields.isEmpty())
        fields.first()->setFocus();
}

void CRegisterDlg::OnRemove()
{
    QString strError;
    // Without a current row currentRow() is -1; then nothing is removed and no message appears.
    if (m_pList->currentRow() >= 0 && !RemoveEntry(m_pList->currentRow(), strError))
        MessageService::Show(strError);
    ShowEntries();
}

void CRegisterDlg::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    // Taking the key here keeps it from the default button, which would end the dialog with the
    // typed entry not yet added.
    if (bEnter && qobject_cast<QLineEdit*>(focusWidget()) && SomethingTyped()) {
        OnAdd();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

bool CRegisterDlg::SomethingTyped() const
{
    const QList<QLineEdit*> fields = findChildren<QLineEdit*>();
    // Blanks alone count as nothing typed.
    return std::any_of(fields.begin(), fields.end(), [](const QLineEdit* pEdit) { return !pEdit->text().trimmed().isEmpty(); });
}

void CRegisterDlg::accept()
{
    // accept() is public and can be reached without the OK button, so disabling that button is not
    // enough.
    if (m_bReadOnly)
        return;
    QString strError;
    if (!Save(strError)) {
        MessageService::Show(QStringLiteral("%1 could not be saved: %2").arg(windowTitle(), strError));
        return;
    }
    QDialog::accept();
}
