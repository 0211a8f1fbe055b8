#pragma once

#include "lab/TestPlan.h"
#include "records/PlanJournal.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;
struct CReportResult;
struct RunServices;

// "Test Plan...": runs the ports of a plan in order, each in the execution
// dialog with the port's setting, criterion and name and the operator of
// the report header. Before each port the operator is asked to connect its
// coupling (the instrument is stopped while the dialog is closed); Cancel
// skips the port, with a reason, or ends the plan run. The plan run's
// journal tells which run journal belongs to which port, so an unfinished
// plan run is offered to go on at the port and step it reached. At the end
// the workbook holds the sheets of every port that ran, and the document a
// summary of all ports and a section for each that ran.
class PlanRunner
{
public:
    PlanRunner(const TestPlan& plan, const QString& strPlanPath, const RunServices& run, QWidget* pParent);
    ~PlanRunner();

    void Run();

private:
    // Whether the plan's own programs and devices may run: allowed before
    // for these very bytes, or by the operator now.
    bool AllowMonitors() const;
    // The port to begin with: 0, or the one an unfinished plan run reached.
    int OfferRestore();
    // False when the plan run ends here.
    bool ConfirmCoupling(int nPort, bool& bSkipped);
    // Whether to go on with the next port after this one's dialog closed.
    bool RunPort(int nPort, std::optional<KeptRun> restored);
    // How the plan run ends at nPort: stopped, or stopped because its journal failed.
    QString StoppedAt(int nPort) const;
    // How a plan run ends that went through every port, some without completing.
    QString EndedWithoutCompleting() const;
    void Report();
    // What the operator is told of each.
    QString WriteWorkbook(const KeptPlanRun& plan) const;
    QString WriteDocument(const KeptPlanRun& plan) const;
    static QString NotReported(const QString& strProblems);
    static QString Reported(const QString& strSaved, const CReportResult& result, const QString& strProblems);

    const TestPlan& m_plan;
    const QString m_strPath;
    const RunServices& m_run;
    QWidget* m_pParent;
    std::unique_ptr<PlanJournal> m_pJournal;
    QString m_strPortRun; // of the port under way when the plan run was cut short
    QString m_strOperator; // of the last port run, for the next
    QStringList m_notCompleted; // the ports (from 1) whose run did not complete, the plan run going on
};
