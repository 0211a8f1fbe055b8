#pragma once

#include <QWidget>

// A page placed inside a dialog. Enter moves the focus to the next field of
// the page, so the field left commits what was typed, and Escape does
// nothing: neither closes the dialog around the page. A container page
// swallows both keys without moving the focus.
class CChildPage : public QWidget
{
    Q_OBJECT

public:
    enum EnterKey { EnterMovesFocus, EnterSwallowed };

    explicit CChildPage(QWidget* pParent, EnterKey enterKey = EnterMovesFocus);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void FocusNextField();
    void ScrollIntoView(QWidget* pWidget);

    EnterKey m_enterKey;
};
