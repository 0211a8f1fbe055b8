#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;

// "Select Window": every setting window of the area, the active one marked
// and selected; OK or a double click activates the one chosen. Reached from
// "More Windows..." when the Window menu cannot list them all.
class CMoreWindowsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CMoreWindowsDlg(QMdiArea& area, QWidget* pParent = nullptr);

    void accept() override;

private:
    QMdiArea& m_area;
    QList<QPointer<QMdiSubWindow>> m_frames;
    QListWidget* m_pList = nullptr;
};
