/*
 * Lists the subwindows of an MDI area and activates the one picked. One loop in the constructor
 * fills the list widget and m_frames together, and accept() turns the current row back into a
 * window through m_frames. OK and an activated list item both lead to accept().
 */
#include "app/CMoreWindowsDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

CMoreWindowsDlg::CMoreWindowsDlg(QMdiArea& area, QWidget* pParent)
    : QDialog(pParent)
    , m_area(area)
{
    setObjectName(QStringLiteral("moreWindowsDialog"));
    setWindowTitle(tr("Select Window"));

    auto* pCaption = new QLabel(tr("&Select Window:"), this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("windowList"));
    m_pList->setAccessibleName(tr("Select Window"));
    pCaption->setBuddy(m_pList);
    QMdiSubWindow* pActive = area.currentSubWindow();
    for (QMdiSubWindow* pFrame : area.subWindowList()) {
        auto* pItem = new QListWidgetItem(pFrame->windowTitle(), m_pList);
        if (pFrame == pActive) {
            QFont bold = pItem->font();
            bold.setBold(true);
            pItem->setFont(bold);
            m_pList->setCurrentItem(pItem);
        }
        // Appended in step with the list items, so row 2 of the list is m_frames[2]. Sorting the
        // list or skipping an item would break that match.
        m_frames << pFrame;
    }
    connect(m_pList, &QListWidget::itemActivated, this, &CMoreWindowsDlg::accept);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    pButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &CMoreWindowsDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pCaption);
    pLayout->addWidget(m_pList);
    pLayout->addWidget(pButtons);
    m_pList->setFocus();
}

// A window closed while the dialog was up is simply not activated.
void CMoreWindowsDlg::accept()
{
    // With no row selected currentRow() is -1, and value() answers an index out of range with a
    // null pointer. Nothing is activated then, but the dialog still closes.
    if (QMdiSubWindow* pChosen = m_frames.value(m_pList->currentRow()))
        m_area.setActiveSubWindow(pChosen);
    QDialog::accept();
}
