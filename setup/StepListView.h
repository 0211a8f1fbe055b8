#pragma once

#include <QTableView>

// The step list of the summary view: one step a row, so Home and End go to
// the first and the last step (a plain table goes to the first and last column).
class StepListView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};
