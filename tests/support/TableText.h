#pragma once

#include <QAbstractItemModel>
#include <QStringList>

// The texts of one row of a list, as shown.
inline QStringList RowTexts(const QAbstractItemModel& model, int nRow)
{
    QStringList cells;
    for (int nColumn = 0; nColumn < model.columnCount(); ++nColumn)
        cells << model.index(nRow, nColumn).data().toString();
    return cells;
}
