#pragma once

#include "data/CExecData.h"

#include <QAbstractTableModel>
#include <span>

// A document's steps as a list: "Step   1" in the first column and an item
// text of the step in each of the others. Rows are read from the steps only
// when they are on screen, so any number of steps shows at once.
class StepListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column {
        const char* title;
        Qt::Alignment alignment;
        int nItem; // the item shown (ITEM_VOLTAGE, ...); 0 for the step number
        int nWidthShare; // of the list's width
    };

    StepListModel(const CExecList& steps, std::span<const Column> columns, QObject* pParent = nullptr);

    // Shows the steps as they are now; the model starts empty.
    void Reload();
    // The step's row shows what the step holds now.
    void RowChanged(int nRow);
    // Every row shows what its step holds now; selections stay.
    void AllRowsChanged();
    // Marks the row of the step the instrument runs, whichever row is
    // selected; -1 marks none.
    void SetMarkedRow(int nRow);
    int MarkedRow() const { return m_nMarkedRow; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole = Qt::DisplayRole) const override;

    // Each column's share of the list's width.
    std::vector<int> WidthShares() const;

private:
    QString CellText(int nRow, int nColumn) const;
    QVariant MarkData(int nColumn, int nRole) const;

    const CExecList& m_steps;
    std::span<const Column> m_columns;
    int m_nRows = 0; // the rows shown; the steps may change under the model until Reload
    int m_nMarkedRow = -1;
};
