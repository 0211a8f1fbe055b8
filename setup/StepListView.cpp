/*
 * Sends Home and End to the first and last row in the current column, or in column 0 when no cell
 * is current (column -1).
 */
#include "setup/StepListView.h"

#include <algorithm>

QModelIndex StepListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction != MoveHome && cursorAction != MoveEnd)
        return QTableView::moveCursor(cursorAction, modifiers);
    const int nRows = model() ? model()->rowCount(rootIndex()) : 0;
    if (nRows == 0)
        return {};
    return model()->index(cursorAction == MoveHome ? 0 : nRows - 1, std::max(currentIndex().column(), 0), rootIndex());
}
