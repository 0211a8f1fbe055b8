#pragma once

#include "records/People.h"
#include "setup/CRegisterDlg.h"

class QLineEdit;

// "People": the lab's people who perform and approve runs, name and initials.
class CPeopleDlg : public CRegisterDlg
{
    Q_OBJECT

public:
    explicit CPeopleDlg(QWidget* pParent = nullptr);

private:
    bool AddEntry(QString& strError) override;
    bool RemoveEntry(int nRow, QString& strError) override;
    bool Save(QString& strError) const override;
    QStringList EntryTexts() const override;

    People m_people;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pInitials = nullptr;
};
