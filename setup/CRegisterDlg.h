#pragma once

#include <QDialog>

class QFormLayout;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the lab's register dialogs share: the list of entries atop, the
// fields of a new entry below it, Add, Remove, OK and Cancel. OK saves the
// register; one that cannot be saved is told and the dialog stays.
class CRegisterDlg : public QDialog
{
    Q_OBJECT

public:
    void accept() override;

protected:
    CRegisterDlg(const QString& strTitle, const QString& strName, const QString& strListLabel, QWidget* pParent);
    // Adds the buttons below the fields: call once the fields are there.
    void AddButtons();

    // The entry made of the fields is added (false, with the reason, when it cannot be).
    virtual bool AddEntry(QString& strError) = 0;
    virtual void RemoveEntry(int nRow) = 0;
    virtual bool Save(QString& strError) const = 0;
    // The entries, one a row of the list.
    virtual QStringList EntryTexts() const = 0;
    void ShowEntries();
    // A field of a new entry, below the list.
    QLineEdit* AddField(const QString& strLabel, const QString& strName);

    QFormLayout* m_pForm = nullptr;

private:
    void OnAdd();

    QListWidget* m_pList = nullptr;
};
