/*
 * Supplies the equipment's fields and entries to the general register dialog, and passes adding,
 * removing and saving on to m_register. The register checks and reports through strError; this
 * class only turns field texts into an item and items into list texts.
 */
#include "setup/CEquipmentDlg.h"

#include <QLineEdit>

CEquipmentDlg::CEquipmentDlg(QWidget* pParent)
    : CRegisterDlg(QStringLiteral("Equipment"), QStringLiteral("equipmentDialog"), QStringLiteral("E&quipment"),
                   pParent)
{
    m_pKind = AddField(QStringLiteral("&Kind"), QStringLiteral("kindEdit"));
    m_pType = AddField(QStringLiteral("&Type"), QStringLiteral("typeEdit"));
    m_pSerial = AddField(QStringLiteral("&Serial number"), QStringLiteral("serialEdit"));
    m_pDue = AddField(QStringLiteral("Calibration &due (YYYY-MM-DD)"), QStringLiteral("dueEdit"));
    AddButtons();
    QString strError;
    // If loading fails, m_register stays as it was constructed and the dialog becomes read-only,
    // with the reason.
    if (std::optional<EquipmentRegister> reg = EquipmentRegister::Load(strError))
        m_register = *reg;
    else
        MakeReadOnly(strError);
    ShowEntries();
    m_pKind->setFocus();
}

bool CEquipmentDlg::AddEntry(QString& strError)
{
    return m_register.Add({m_pKind->text(), m_pType->text(), m_pSerial->text(),
                           EquipmentRegister::DateFromText(m_pDue->text())},
                          strError);
}

bool CEquipmentDlg::RemoveEntry(int nRow, QString& strError)
{
    // The row counts in the order of Items(), which EntryTexts keeps; the entry itself is removed
    // by its serial number.
    return m_register.Remove(m_register.Items().at(nRow).strSerial, strError);
}

bool CEquipmentDlg::Save(QString& strError) const
{
    return m_register.Save(strError);
}

QStringList CEquipmentDlg::EntryTexts() const
{
    // Read once, so all entries are judged against the same day even around midnight.
    const QDate today = QDate::currentDate();
    QStringList texts;
    for (const EquipmentRegister::Item& item : m_register.Items())
        texts << item.Text() + (item.IsOverdue(today) ? QStringLiteral(" OVERDUE") : QString());
    return texts;
}
