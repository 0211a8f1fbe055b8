#pragma once

#include "data/CSettingData.h"
#include "setup/CChildPage.h"

class CValueSubPage;
class QStackedWidget;
class QTabBar;

// A value page: one VALUE as "Fix", "Sweep" or "Variable", with the page of
// the selected tab under the tabs. Choosing a tab sets the value type at
// once; the members of the other types keep their values.
class CValueDlg : public CChildPage
{
    Q_OBJECT

public:
    // strCaption is the label beside the page ("VOLTAGE"), which names its
    // fields; range is copied.
    CValueDlg(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, const QString& strCaption,
              QWidget* pParent);

    // Greys out every field; the tabs stay enabled.
    void EnableValues(bool bEnable);

signals:
    void ValueChanged();

private:
    void ShowValuePage();

    CSettingData::VALUE& m_value;
    const CSettingData::VALUE_RANGE m_range;
    QTabBar* m_pTabs;
    QStackedWidget* m_pStack;
    CValueSubPage* m_apPages[3];
};
