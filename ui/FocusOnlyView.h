#pragma once

#include <QAbstractItemView>

// An item view that tells a screen reader of its new current item only while
// it has the focus. Qt's tables tell it as the focus wherever the focus is,
// so a row chosen by the program would pull the reader's place along.
template <class View>
class FocusOnlyView : public View
{
public:
    using View::View;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        if (this->hasFocus())
            View::currentChanged(current, previous);
        else
            QAbstractItemView::currentChanged(current, previous);
    }
};
