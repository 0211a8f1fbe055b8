/*
 * Shows one VALUE under a tab bar and keeps its type in step with the chosen tab. Each tab carries
 * its type value as tab data; ShowValuePage reads it, writes it into the VALUE, brings up the
 * matching page and emits ValueChanged if the type really changed. Edits inside the pages are
 * passed on through the same signal, so the owner listens in one place.
 */
#include "setup/CValueDlg.h"

#include "data/SettingChoices.h"
#include "setup/CValueFixDlg.h"
#include "setup/CValueSweepDlg.h"
#include "setup/CValueVariableDlg.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

CValueDlg::CValueDlg(CSettingData::VALUE& value, const CSettingData::VALUE_RANGE& range, const QString& strCaption,
                     QWidget* pParent)
    : CChildPage(pParent, EnterSwallowed)
    , m_value(value)
    , m_range(range)
    , m_pTabs(new QTabBar(this))
    , m_pStack(new QStackedWidget(this))
{
    m_pTabs->setObjectName(QStringLiteral("valueTypeTabs"));
    m_pTabs->setAccessibleName(strCaption + QStringLiteral(" value type"));
    m_pTabs->setDrawBase(false);
    m_pStack->setObjectName(QStringLiteral("valuePages"));
    m_pStack->setFrameShape(QFrame::StyledPanel);
    for (const ChoiceItem& type : kValueTypeChoices) {
        const int nTab = m_pTabs->addTab(QString::fromLatin1(type.text));
        m_pTabs->setTabData(nTab, type.value);
        m_pTabs->setAccessibleTabName(nTab, QStringLiteral("%1 %2").arg(strCaption, m_pTabs->tabText(nTab)));
    }
    // The type value of a tab is the index into m_apPages, so it must lie in 0 to 2 and the pages
    // must stand in that order. They receive the member m_range, since they keep a reference to
    // it.
    m_apPages[0] = new CValueFixDlg(m_value, m_range, strCaption, m_pStack);
    m_apPages[1] = new CValueSweepDlg(m_value, m_range, strCaption, m_pStack);
    m_apPages[2] = new CValueVariableDlg(m_value, m_range, strCaption, m_pStack);
    for (CValueSubPage* pPage : m_apPages) {
        m_pStack->addWidget(pPage);
        connect(pPage, &CValueSubPage::ValueChanged, this, &CValueDlg::ValueChanged);
    }
    m_pStack->addWidget(new QWidget); // shown for a value type no tab has

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pTabs);
    pLayout->addWidget(m_pStack, 1);

    // Starts on the blank page, index 3 after the three value pages. If the stored type is, say, 7
    // and no tab carries it, the loop finds nothing, the blank page stays and the 7 is left
    // untouched.
    m_pStack->setCurrentIndex(m_pStack->count() - 1);
    for (int nTab = 0; nTab < m_pTabs->count(); ++nTab) {
        if (m_pTabs->tabData(nTab).toInt() == m_value.m_nValueType) {
            m_pTabs->setCurrentIndex(nTab);
            ShowValuePage();
            break;
        }
    }
    // A click on the tab already selected also chooses its type: a value
    // type no tab has shows no page until a tab is chosen.
    connect(m_pTabs, &QTabBar::currentChanged, this, &CValueDlg::ShowValuePage);
    // Clicks on another tab are left to currentChanged, and a click beside the tabs gives -1,
    // which matches no current tab.
    connect(m_pTabs, &QTabBar::tabBarClicked, this, [this](int nTab) {
        if (nTab == m_pTabs->currentIndex())
            ShowValuePage();
    });
}

void CValueDlg::EnableValues(bool bEnable)
{
    for (CValueSubPage* pPage : m_apPages)
        pPage->setEnabled(bEnable);
}

void CValueDlg::ShowValuePage()
{
    const int nType = m_pTabs->tabData(m_pTabs->currentIndex()).toInt();
    const bool bChanged = nType != m_value.m_nValueType;
    // The type is stored before the signal goes out, so a receiver that reads the VALUE finds the
    // new type.
    m_value.m_nValueType = nType;
    if (nType == CSettingData::VALUE_VARIABLE)
        m_apPages[nType]->ShowValues();
    m_pStack->setCurrentWidget(m_apPages[nType]);
    if (bChanged)
        emit ValueChanged();
}
