/*
 * Binds numeric fields to members of a shared VALUE. A subclass calls AddMember for each field and
 * then ShowValues; afterwards a commit or step goes through the value rules into the VALUE, all
 * fields are shown again and ValueChanged is emitted.
 */
#include "setup/CValueSubPage.h"

#include "setup/CSpinEdit.h"
#include "setup/ValueRules.h"
#include "ui/DialogUnits.h"

#include <QLabel>

CValueSubPage::CValueSubPage(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range,
                             const QString& strCaption, QWidget* pParent)
    : CChildPage(pParent)
    , m_value(value)
    , m_range(range)
    , m_strCaption(strCaption)
{
}

CSpinEdit* CValueSubPage::AddMember(int nMember, const QString& strName, QWidget* pContent, int x, int y, int nHeight)
{
    static const char* const kNames[] = {"fixEdit", "startEdit", "endEdit", "stepEdit"};
    // Members below MEMBER_LIST index kNames, which has four entries; list members are numbered
    // from 1, so MEMBER_LIST + 2 becomes "listEdit3".
    const QString strObjectName = nMember < MEMBER_LIST ? QLatin1String(kNames[nMember])
                                                        : QStringLiteral("listEdit%1").arg(nMember - MEMBER_LIST + 1);
    const DialogUnits units(font());
    auto* pEdit = new CSpinEdit(strObjectName, strName, pContent);
    pEdit->Place(units.Rect(x, y, 40, nHeight), units.Rect(x + 40, y, 10, nHeight));
    auto* pUnit = new QLabel(m_range.m_strUnit, pContent);
    pUnit->setObjectName(strObjectName + QStringLiteral("Unit"));
    pUnit->setGeometry(units.Rect(x + 51, y + 2, 35, 10));

    const Member member{nMember, pEdit};
    m_members.append(member);
    // The lambdas capture the Member by value, so they stay valid when m_members grows and moves
    // its elements.
    connect(pEdit, &CSpinEdit::CommitRequested, this, [this, member] { OnCommit(member); });
    connect(pEdit, &CSpinEdit::StepRequested, this, [this, member](bool bUp) { OnStep(member, bUp); });
    return pEdit;
}

void CValueSubPage::ShowValues()
{
    // ShowText blocks the edit's signals, so showing a value does not ask for another commit.
    for (const Member& member : m_members)
        member.pEdit->ShowText(ShowValueMember(m_value, m_range, member.nMember));
}

void CValueSubPage::OnCommit(const Member& member)
{
    CommitValueMember(m_value, m_range, member.nMember, member.pEdit->Text());
    ShowValues();
    emit ValueChanged();
}

void CValueSubPage::OnStep(const Member& member, bool bUp)
{
    // The step works on the stored value, as the spin has already had pending text committed.
    StepValueMember(m_value, m_range, member.nMember, bUp);
    ShowValues();
    emit ValueChanged();
}
