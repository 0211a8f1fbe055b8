#pragma once

#include "ui/FocusOnlyView.h"

#include <QTableView>
#include <span>

// A list of records, one a row, that stays fast with any number of rows:
// fixed row heights, whole rows selected one at a time, nothing edited in
// place. Tab and Shift+Tab leave the list, the arrow keys move between rows,
// and Home and End go to the first and the last row (a plain table keeps Tab
// inside and goes to the first and last column). Enter on a row asks for its
// editor. A row chosen by the program moves no screen reader's place.
class RowListView : public FocusOnlyView<QTableView>
{
    Q_OBJECT

public:
    using FocusOnlyView::FocusOnlyView;

    // Shows the model; the columns share out the list's width less a scroll
    // bar, each taking its shares of nParts, and the rest stays empty.
    void SetUp(QAbstractItemModel& model, std::span<const int> shares, int nParts);

signals:
    // Enter or Return on the current row.
    void RowEntered(int nRow);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
};
