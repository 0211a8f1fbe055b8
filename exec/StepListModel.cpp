/*
 * Shows a list of steps as a table without copying them. The model keeps a reference to the steps
 * and a span of the columns, so both must outlive it. The row count is the one taken at the last
 * Reload; whoever changes the steps calls Reload when their number changes, and RowChanged or
 * AllRowsChanged when only their contents do.
 */
#include "exec/StepListModel.h"

#include "data/NumberText.h"

#include <QFont>
#include <QIcon>
#include <utility>

StepListModel::StepListModel(const CExecList& steps, std::span<const Column> columns, QObject* pParent)
    : QAbstractTableModel(pParent)
    , m_steps(steps)
    , m_columns(columns)
{
}

void StepListModel::Reload()
{
    beginResetModel();
    m_nRows = static_cast<int>(m_steps.size());
    endResetModel();
}

void StepListModel::RowChanged(int nRow)
{
    // Row -1, which stands for no mark, is dropped here, so SetMarkedRow can pass it on unchecked.
    if (nRow >= 0 && nRow < m_nRows)
        emit dataChanged(index(nRow, 0), index(nRow, columnCount() - 1));
}

void StepListModel::AllRowsChanged()
{
    if (m_nRows > 0)
        emit dataChanged(index(0, 0), index(m_nRows - 1, columnCount() - 1));
}

void StepListModel::SetMarkedRow(int nRow)
{
    // The new mark is stored before either signal, so a view that reads the old row again finds it
    // unmarked.
    const int nWas = std::exchange(m_nMarkedRow, nRow);
    if (nWas != nRow) {
        RowChanged(nWas);
        RowChanged(nRow);
    }
}

int StepListModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, hence no rows under a valid parent.
    return parent.isValid() ? 0 : m_nRows;
}

int StepListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant StepListModel::data(const QModelIndex& index, int nRole) const
{
    const size_t nRow = static_cast<size_t>(index.row());
    // Checked against the steps themselves, not m_nRows: they may have become fewer since Reload.
    // An invalid index has row -1, which turns into a huge size_t.
    if (!index.isValid() || nRow >= m_steps.size())
        return {};
    if (nRole == Qt::DisplayRole || nRole == Qt::ToolTipRole)
        return CellText(index.row(), index.column());
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[size_t(index.column())].alignment | Qt::AlignVCenter);
    return index.row() == m_nMarkedRow ? MarkData(index.column(), nRole) : QVariant();
}

// The running step: bold, with the play sign before its number, and so named
// for screen readers.
QVariant StepListModel::MarkData(int nColumn, int nRole) const
{
    switch (nRole) {
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::DecorationRole:
        // The sign goes in the first column only, while the bold font and the description apply to
        // the whole row.
        return nColumn == 0 ? QIcon(QStringLiteral(":/icons/play.svg")) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return QStringLiteral("running step");
    default:
        return {};
    }
}

QVariant StepListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= columnCount())
        return {};
    if (nRole == Qt::DisplayRole)
        return QString::fromLatin1(m_columns[size_t(nSection)].title);
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[size_t(nSection)].alignment | Qt::AlignVCenter);
    return {};
}

std::vector<int> StepListModel::WidthShares() const
{
    std::vector<int> shares;
    for (const Column& column : m_columns)
        shares.push_back(column.nWidthShare);
    return shares;
}

QString StepListModel::CellText(int nRow, int nColumn) const
{
    const int nItem = m_columns[size_t(nColumn)].nItem;
    // Item 0 is the step number, counted from 1: row 0 reads "Step   1", padded to three places so
    // that the numbers line up.
    if (nItem == 0)
        return QStringLiteral("Step ") + IntegerText(nRow + 1, 1, 3);
    return m_steps[size_t(nRow)].GetItemText(nItem);
}
