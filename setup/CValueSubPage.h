#pragma once

#include "data/CSettingData.h"
#include "setup/CChildPage.h"

#include <QList>

class CSpinEdit;
class DialogUnits;

// What the Fix, Sweep and Variable pages share: fields bound to members of
// one VALUE, each with its spin and unit label, committed and stepped
// through the value rules and all shown again afterwards.
class CValueSubPage : public CChildPage
{
    Q_OBJECT

public:
    // range is the container's, kept alive by it.
    CValueSubPage(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, const QString& strCaption,
                  QWidget* pParent);

    // Shows every field from the VALUE.
    virtual void ShowValues();

signals:
    void ValueChanged();

protected:
    // A field for member nMember at x, y (dialog units) of pContent: edit,
    // spin and unit label in the arrangement of the page templates.
    CSpinEdit* AddMember(int nMember, const QString& strName, QWidget* pContent, int x, int y, int nHeight);

    CSettingData::VALUE& m_value;
    const CSettingData::VALUE_RANGE& m_range;
    QString m_strCaption; // the host's label, which every field name starts with

private:
    struct Member {
        int nMember;
        CSpinEdit* pEdit;
    };
    void OnCommit(const Member& member);
    void OnStep(const Member& member, bool bUp);

    QList<Member> m_members;
};
