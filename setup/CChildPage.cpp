#include "setup/CChildPage.h"

#include "setup/CSpinEdit.h"

#include <QKeyEvent>
#include <QScrollArea>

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

// As Tab does, so a field reached by Enter in a scrolled list is seen.
void CChildPage::ScrollIntoView(QWidget* pWidget)
{
    for (QWidget* pParent = pWidget->parentWidget(); pParent && pParent != this; pParent = pParent->parentWidget()) {
        if (auto* pScroll = qobject_cast<QScrollArea*>(pParent))
            pScroll->ensureWidgetVisible(pWidget);
    }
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
            ScrollIntoView(pNext);
            return;
        }
    }
    if (auto* pSpinEdit = qobject_cast<CSpinEdit*>(pFrom->parentWidget()))
        pSpinEdit->CommitPending();
}
