/*
 * Fills in a register dialog for people: its fields, and how entries are added, removed, saved and
 * listed. All of it works on one list in memory, which Save writes out.
 */
#include "setup/CPeopleDlg.h"

#include <QLineEdit>

CPeopleDlg::CPeopleDlg(QWidget* pParent)
    : CRegisterDlg(QStringLiteral("People"), QStringLiteral("peopleDialog"), QStringLiteral("Peop&le"), pParent)
{
    m_pName = AddField(QStringLiteral("&Name"), QStringLiteral("nameEdit"));
    m_pInitials = AddField(QStringLiteral("&Initials"), QStringLiteral("initialsEdit"));
    AddButtons();
    // When loading fails, the list stays empty and the dialog is made read-only with the reason.
    QString strError;
    if (std::optional<People> people = People::Load(strError))
        m_people = *people;
    else
        MakeReadOnly(strError);
    ShowEntries();
    m_pName->setFocus();
}

bool CPeopleDlg::AddEntry(QString& strError)
{
    return m_people.Add(m_pName->text(), m_pInitials->text(), strError);
}

bool CPeopleDlg::RemoveEntry(int nRow, QString& strError)
{
    // The row indexes the list directly, so EntryTexts must keep the list's order.
    return m_people.Remove(m_people.List().at(nRow).strName, strError);
}

bool CPeopleDlg::Save(QString& strError) const
{
    return m_people.Save(strError);
}

QStringList CPeopleDlg::EntryTexts() const
{
    QStringList texts;
    for (const People::Person& person : m_people.List())
        texts << QStringLiteral("%1 (%2)").arg(person.strName, person.strInitials);
    return texts;
}
