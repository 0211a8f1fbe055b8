#pragma once

#include <QDialog>

class QDialogButtonBox;
class QFormLayout;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;

// What the lab's register dialogs share: the list of entries atop, the
// fields of a new entry below it, Add, Remove, OK and Cancel. OK saves the
// register; one that cannot be saved is told and the dialog stays. A
// register that could not be read is shown read-only, so that saving never
// replaces it with the little this dialog knows of it. After Add the first
// field takes the focus, ready for the next entry.
class CRegisterDlg : public QDialog
{
    Q_OBJECT

public:
    void accept() override;

protected:
    // Enter in a field adds the entry typed; with nothing typed it is OK.
    void keyPressEvent(QKeyEvent* pEvent) override;

    CRegisterDlg(const QString& strTitle, const QString& strName, const QString& strListLabel, QWidget* pParent);
    // Adds the buttons below the fields: call once the fields are there.
    void AddButtons();
    // The register could not be read, for the reason given: that is told,
    // and nothing can be added, removed or saved.
    void MakeReadOnly(const QString& strError);

    // The entry made of the fields is added (false, with the reason, when it cannot be).
    virtual bool AddEntry(QString& strError) = 0;
    virtual bool RemoveEntry(int nRow, QString& strError) = 0;
    virtual bool Save(QString& strError) const = 0;
    // The entries, one a row of the list.
    virtual QStringList EntryTexts() const = 0;
    void ShowEntries();
    // A field of a new entry, below the list.
    QLineEdit* AddField(const QString& strLabel, const QString& strName);

    QFormLayout* m_pForm = nullptr;

private:
    void OnAdd();
    void OnRemove();
    bool SomethingTyped() const;

    QListWidget* m_pList = nullptr;
    QDialogButtonBox* m_pButtons = nullptr;
    bool m_bReadOnly = false;
};
