#pragma once

#include <QObject>

class QWidget;

// Draws a window's focus as after a Tab from the moment it shows, for a
// window that opens on the input it chose. Qt clears that state each time a
// window is shown, so set before the show it would not hold.
class KeyboardFocusShown : public QObject
{
    Q_OBJECT

public:
    static void Install(QWidget& window);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    using QObject::QObject;
};
