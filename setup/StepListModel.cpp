/*
 * Feeds a table view from a caller's step list, one row per step, making each cell's text only
 * when the view asks for it. The list is held by reference, so it must outlive the model, while
 * the row count is a snapshot taken by Reload. Call Reload after the list changes; until then the
 * view goes on with the old count.
 */
#include "setup/StepListModel.h"

#include "data/ItemText.h"
#include "data/NumberText.h"

namespace {

struct ColumnInfo {
    const char* title;
    Qt::Alignment alignment;
};

constexpr ColumnInfo kColumns[StepListModel::COLUMN_COUNT] = {
    {"Step", Qt::AlignRight},
    {"Voltage [V]", Qt::AlignRight},
    {"Polarity", Qt::AlignHCenter},
    {"Angle [deg]", Qt::AlignRight},
};

} // namespace

StepListModel::StepListModel(const CExecList& steps, QObject* pParent)
    : QAbstractTableModel(pParent)
    , m_steps(steps)
{
}

void StepListModel::Reload()
{
    // The count changes between the begin and end of the reset, so attached views drop their old
    // indexes and ask for everything again.
    beginResetModel();
    m_nRows = static_cast<int>(m_steps.size());
    endResetModel();
}

int StepListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a table have no rows below them.
    return parent.isValid() ? 0 : m_nRows;
}

int StepListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant StepListModel::data(const QModelIndex& index, int nRole) const
{
    // Compared with the live list rather than m_nRows, so a row the view still shows after the
    // list shrank gives an empty cell.
    const size_t nRow = static_cast<size_t>(index.row());
    if (!index.isValid() || nRow >= m_steps.size())
        return {};
    if (nRole == Qt::DisplayRole || nRole == Qt::ToolTipRole)
        return CellText(m_steps[nRow], index.row(), index.column());
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(kColumns[index.column()].alignment | Qt::AlignVCenter);
    return {};
}

QVariant StepListModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const
{
    if (orientation != Qt::Horizontal || nSection < 0 || nSection >= COLUMN_COUNT)
        return {};
    if (nRole == Qt::DisplayRole)
        return QString::fromLatin1(kColumns[nSection].title);
    if (nRole == Qt::TextAlignmentRole)
        return QVariant::fromValue(kColumns[nSection].alignment | Qt::AlignVCenter);
    return {};
}

QString StepListModel::CellText(const CExecData& step, int nRow, int nColumn)
{
    switch (nColumn) {
    case COLUMN_STEP:
        return QStringLiteral("Step ") + IntegerText(nRow + 1, 1, 3);
    case COLUMN_VOLTAGE:
        return step.GetItemText(ITEM_VOLTAGE);
    case COLUMN_POLARITY:
        return step.GetItemText(ITEM_POLARITY);
    case COLUMN_ANGLE:
        return step.GetItemText(ITEM_ANGLE);
    default:
        return {};
    }
}
