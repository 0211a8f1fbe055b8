#pragma once

#include "exec/MessageBoxOperator.h"
#include "records/RunRecord.h"
#include "run/CRunSequencer.h"
#include "run/EutWatch.h"
#include "run/MonitorSetup.h"
#include "run/RunGuard.h"

#include <QDialog>
#include <QHash>

class Announcer;
class CKestrixDoc;
class CRunAuditPanel;
class KeptRun;
class ObservationPanel;
class ReportJob;
struct CReportResult;
class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class RowListView;
class StepListModel;
class ValueLabel;
struct RunServices;

// "EXEC": runs the document's steps on the instrument, shows the run, and
// lets the operator judge the steps and ask for the report. Enter and Esc
// never close it; Close does, and not while a test runs or is paused. The
// instrument is stopped ("CB") when it goes away. Each opening is one run,
// kept in a journal of its own; pRestored, when given, is the unfinished run
// that this one goes on from; pPort, the port of a test plan that it tests.
class CExecDlg : public QDialog
{
    Q_OBJECT

public:
    // A port of a test plan: named in every record, judged by its criterion,
    // run by the operator of the port before unless another is chosen.
    struct PlanPort {
        QString strName;
        PerformanceCriteria::Criterion nCriterion = PerformanceCriteria::Criterion::None;
        QString strOperator;
    };

    CExecDlg(CKestrixDoc& doc, const RunServices& services, QWidget* pParent = nullptr,
             CRunSequencer::Timing timing = {}, const KeptRun* pRestored = nullptr, const PlanPort* pPort = nullptr);
    ~CExecDlg() override;

    CRunSequencer& Sequencer() { return m_sequencer; }
    RunRecord& Record() { return m_record; }

    // Esc and the window's close: never a silent close.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void CreateControls();
    void InitResultList();
    void StartJournal(const KeptRun* pRestored);
    void ShowSettingHeader();
    void ShowView();

    void OnCloseButton();
    void OnClosingAnswer(bool bRunning);
    void OnCreateReport();
    void OnReportFinished(const CReportResult& result);
    void OnSetAllResult();
    void ShowResultChoice();
    void OnDelAllComments();
    void OnCriterionChosen();
    void OnJudgeStep(int nRow);
    void OnCurrentRowChanged(const QModelIndex& current);
    void OnRowSelected(int nIndex);
    void OnRunningPolled();
    void OnStateChanged(RunState nFrom, RunState nTo);
    void OnStartButton();
    void OnMonitorsButton();
    bool OnButtonKey(QPushButton* pButton, int nKey);

    CKestrixDoc& m_doc;
    const RunServices& m_services;
    MessageBoxOperator m_operator;
    RunRecord m_record;
    CRunSequencer m_sequencer;
    RunGuard m_guard;
    EutWatch m_watch;
    std::vector<MonitorSetup> m_monitorSetups; // started with the run
    ReportJob* m_pReport = nullptr; // while a report is written
    bool m_bCloseAfterReport = false;

    QPushButton* m_pClose = nullptr;
    QComboBox* m_pResultCombo = nullptr;
    QComboBox* m_pObservedCombo = nullptr;
    QComboBox* m_pCriterionCombo = nullptr;
    QPushButton* m_pSetAll = nullptr;
    QPushButton* m_pDelAll = nullptr;
    QPushButton* m_pCreateReport = nullptr;
    QPushButton* m_pLineOn = nullptr;
    QPushButton* m_pLineOff = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pJudge = nullptr;
    RowListView* m_pStepList = nullptr;
    ObservationPanel* m_pObservations = nullptr;
    StepListModel* m_pStepModel = nullptr;
    QLabel* m_pLamp = nullptr;
    ValueLabel* m_pStepNumber = nullptr;
    ValueLabel* m_pStepCount = nullptr;
    ValueLabel* m_apTestTime[3] = {};
    ValueLabel* m_apRemainingTime[3] = {};
    QLabel* m_pUnconnected = nullptr;
    QLabel* m_pPause = nullptr;
    QLabel* m_pLineText = nullptr;
    Announcer* m_pStatus = nullptr; // the run's changes, spoken
    QHash<int, ValueLabel*> m_settingFields; // by item code
    CRunAuditPanel* m_pAudit = nullptr;      // operator, equipment, approval
    bool m_bClosing = false; // Close is waiting for the instrument's answer
    bool m_bPlanPort = false;
};
