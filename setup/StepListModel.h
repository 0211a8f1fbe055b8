#pragma once

#include "data/CExecData.h"

#include <QAbstractTableModel>

// The step list of the summary view: "Step", "Voltage [V]", "Polarity" and
// "Angle [deg]" of each step, read from the document's steps only for the
// rows on screen, so any number of steps shows at once.
class StepListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { COLUMN_STEP, COLUMN_VOLTAGE, COLUMN_POLARITY, COLUMN_ANGLE, COLUMN_COUNT };

    explicit StepListModel(const CExecList& steps, QObject* pParent = nullptr);

    // Shows the steps as they are now; the model starts empty.
    void Reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole = Qt::DisplayRole) const override;

private:
    static QString CellText(const CExecData& step, int nRow, int nColumn);

    const CExecList& m_steps;
    int m_nRows = 0; // the rows shown; the steps may change under the model until Reload
};
