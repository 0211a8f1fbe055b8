/*
 * Configures a table view as a list of rows, attaches the model and then divides the width among
 * the columns. The widths are worked out once from the viewport as it is at the call, so the list
 * needs its size before, and a later resize leaves them alone.
 */
#include "ui/RowList.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>

void SetUpRowList(QTableView& list, QAbstractItemModel& model, std::span<const int> shares, int nParts)
{
    QHeaderView* pRows = list.verticalHeader();
    pRows->hide();
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setDefaultSectionSize(list.fontMetrics().height() + 4);
    QHeaderView* pColumns = list.horizontalHeader();
    pColumns->setSectionsClickable(false);
    pColumns->setHighlightSections(false);
    pColumns->setStretchLastSection(false);
    list.setShowGrid(true);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setSortingEnabled(false);
    list.setWordWrap(false);
    // The columns exist only once the model is set, so their widths come after.
    list.setModel(&model);
    const int nWidth = list.viewport()->width() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With 300 pixels, nParts 4 and shares 1 and 2, the columns get 75 and 150 pixels; nParts must
    // not be zero.
    for (int nColumn = 0; nColumn < int(shares.size()); ++nColumn)
        list.setColumnWidth(nColumn, nWidth * shares[size_t(nColumn)] / nParts);
}
