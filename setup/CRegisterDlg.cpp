#include "setup/CRegisterDlg.h"

#include "ui/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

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
    pEdit->setAccessibleName(QString(strLabel).remove(u'&'));
    m_pForm->addRow(strLabel, pEdit);
    return pEdit;
}

void CRegisterDlg::AddButtons()
{
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* pAdd = pButtons->addButton(QStringLiteral("&Add"), QDialogButtonBox::ActionRole);
    pAdd->setObjectName(QStringLiteral("addButton"));
    QPushButton* pRemove = pButtons->addButton(QStringLiteral("&Remove"), QDialogButtonBox::ActionRole);
    pRemove->setObjectName(QStringLiteral("removeButton"));
    m_pForm->addRow(pButtons);
    connect(pAdd, &QPushButton::clicked, this, &CRegisterDlg::OnAdd);
    connect(pRemove, &QPushButton::clicked, this, [this] {
        if (m_pList->currentRow() >= 0)
            RemoveEntry(m_pList->currentRow());
        ShowEntries();
    });
    connect(pButtons, &QDialogButtonBox::accepted, this, &CRegisterDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CRegisterDlg::reject);
}

void CRegisterDlg::ShowEntries()
{
    m_pList->clear();
    m_pList->addItems(EntryTexts());
}

// The fields are emptied for the next entry.
void CRegisterDlg::OnAdd()
{
    QString strError;
    if (!AddEntry(strError)) {
        MessageService::Show(strError);
        return;
    }
    for (QLineEdit* pEdit : findChildren<QLineEdit*>())
        pEdit->clear();
    ShowEntries();
}

void CRegisterDlg::accept()
{
    QString strError;
    if (!Save(strError)) {
        MessageService::Show(QStringLiteral("%1 could not be saved: %2").arg(windowTitle(), strError));
        return;
    }
    QDialog::accept();
}
