#pragma once

#include <QWidget>

class EutWatch;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class RunRecord;
struct EutObservation;

// What is seen on the EUT during a run, beside the execution dialog's step
// list: Observe (F2) records it at once, what was seen is typed meanwhile
// (the run goes on), Recovered (F3) ends it, Needed reset marks an
// intervention; the observations of the latest step are listed, the
// monitors' among them.
class ObservationPanel : public QWidget
{
    Q_OBJECT

public:
    ObservationPanel(EutWatch& watch, RunRecord& record, QWidget* pParent = nullptr);

    QPushButton* MonitorsButton() const { return m_pMonitors; }
    // A monitor paused the run: the operator reads why here.
    void ShowPause(const QString& strWhy);

    void Observe();
    void Recovered();

private:
    void OnObserved(const EutObservation& observation);

    EutWatch& m_watch;
    RunRecord& m_record;
    QPushButton* m_pObserve = nullptr;
    QPushButton* m_pRecovered = nullptr;
    QPushButton* m_pReset = nullptr;
    QPushButton* m_pMonitors = nullptr;
    QLineEdit* m_pSeen = nullptr;
    QListWidget* m_pList = nullptr;
    QLabel* m_pPaused = nullptr;
    int m_nShownStep = -1;
};
