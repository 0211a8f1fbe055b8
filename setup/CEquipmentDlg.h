#pragma once

#include "records/EquipmentRegister.h"
#include "setup/CRegisterDlg.h"

class QLineEdit;

// "Equipment": the register of the lab's equipment beside the generator,
// with kind, maker's type, serial number and calibration due date.
class CEquipmentDlg : public CRegisterDlg
{
    Q_OBJECT

public:
    explicit CEquipmentDlg(QWidget* pParent = nullptr);

private:
    bool AddEntry(QString& strError) override;
    bool RemoveEntry(int nRow, QString& strError) override;
    bool Save(QString& strError) const override;
    QStringList EntryTexts() const override;

    EquipmentRegister m_register;
    QLineEdit* m_pKind = nullptr;
    QLineEdit* m_pType = nullptr;
    QLineEdit* m_pSerial = nullptr;
    QLineEdit* m_pDue = nullptr;
};
