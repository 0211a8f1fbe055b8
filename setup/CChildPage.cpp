#include "setup/CChildPage.h"

#include "setup/CSpinEdit.h"

#include <QKeyEvent>

CChildPage::CChildPage(QWidget* pParent, EnterKey enterKey)
    : QWidget(pParent)
    , m_enterKey(enterKey)
{
}

void CChildPage::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_enterKey == EnterMovesFocus)
            FocusNextField();
        break;
    case Qt::Key_Escape:
        break;
    default:
        QWidget::keyPressEvent(pEvent);
        return;
    }
    pEvent->accept();
}

// The next widget of this page in the tab order, wrapping round within the
// page. A page with one field commits it in place.
void CChildPage::FocusNextField()
{
    QWidget* pFrom = window()->focusWidget();
    if (!pFrom || !isAncestorOf(pFrom))
        return;
    for (QWidget* pNext = pFrom->nextInFocusChain(); pNext != pFrom; pNext = pNext->nextInFocusChain()) {
        if (isAncestorOf(pNext) && pNext->isVisible() && pNext->isEnabled() && (pNext->focusPolicy() & Qt::TabFocus)
            && !pNext->focusProxy()) {
            pNext->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (auto* pSpinEdit = qobject_cast<CSpinEdit*>(pFrom->parentWidget()))
        pSpinEdit->CommitTyped();
}
