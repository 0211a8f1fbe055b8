/*
 * A table view whose Home, End and Enter keys work on rows. Enter on a current row ends in
 * keyPressEvent as a RowEntered signal; other keys go to the base class, which asks moveCursor
 * where a movement leads. SetUp computes the column widths once from the viewport's present width,
 * so the list needs its size first.
 */
#include "ui/RowListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

void RowListView::SetUp(QAbstractItemModel& model, std::span<const int> shares, int nParts)
{
    QHeaderView* pRows = verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* pColumns = horizontalHeader();
    pColumns->setSectionsClickable(false);
    pColumns->setHighlightSections(false);
    pColumns->setStretchLastSection(false);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setWordWrap(false);
    // Must precede the widths, as the header has no columns without a model.
    setModel(&model);
    const int nWidth = viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Integer division drops fractions: 302 pixels in three equal shares give 100 each, and 2 stay
    // empty.
    for (int nColumn = 0; nColumn < int(shares.size()); ++nColumn)
        setColumnWidth(nColumn, nWidth * shares[size_t(nColumn)] / nParts);
}

QModelIndex RowListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction != MoveHome && cursorAction != MoveEnd)
        return QTableView::moveCursor(cursorAction, modifiers);
    const int nRows = model() ? model()->rowCount(rootIndex()) : 0;
    // An invalid index leaves the current row as it is.
    if (nRows == 0)
        return {};
    // Of 5 rows, End gives row 4. The column is kept; with no current index it is -1, which
    // becomes 0.
    return model()->index(cursorAction == MoveHome ? 0 : nRows - 1, std::max(currentIndex().column(), 0), rootIndex());
}

void RowListView::keyPressEvent(QKeyEvent* pEvent)
{
    const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
    // With no current row there is nothing to report, so Enter is left to the base class.
    if (!bEnter || !currentIndex().isValid()) {
        QTableView::keyPressEvent(pEvent);
        return;
    }
    // The event stays accepted, so Enter does not travel on to a dialog's default button.
    emit RowEntered(currentIndex().row());
}
