/*
 * A filter owned by the window sets the focus attribute at each Show event and returns false, so
 * the window still handles the event.
 */
#include "ui/KeyboardFocusShown.h"

#include <QEvent>
#include <QWidget>

void KeyboardFocusShown::Install(QWidget& window)
{
    window.installEventFilter(new KeyboardFocusShown(&window));
}

bool KeyboardFocusShown::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Show)
        static_cast<QWidget*>(pWatched)->setAttribute(Qt::WA_KeyboardFocusChange);
    return false;
}
