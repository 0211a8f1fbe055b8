#pragma once

#include "app/cli/RunSession.h"
#include "lab/TestPlan.h"
#include "records/PlanJournal.h"

#include <QHash>
#include <QString>
#include <QTextStream>
#include <memory>

class CTestProperty;
class RunEventPrinter;

// One run of a test plan by kestrix-cli run: its ports in order, each a run
// session of the port's setting, criterion and name, with the instrument
// stopped and the operator asked to move the coupling in between. The plan
// run's journal tells which port each run journal belongs to, so a plan run
// cut short goes on at the port (and step) it reached.
class PlanSession
{
public:
    struct Options {
        RunSession::Options run;     // as for one setting; the port sets the criterion
        QHash<QString, QString> skip; // ports not run, by name, with the reason
        // The monitors of the EUT each port names of its own, by port; a port
        // with none runs with run.monitors.
        std::vector<std::vector<MonitorSetup>> portMonitors;
        // The plan's own programs and devices may run without asking.
        bool bTrustMonitors = false;
    };

    PlanSession(const TestPlan& plan, const QString& strPath, CTestProperty& header, Options options,
                RunEventPrinter& printer, QTextStream& err);

    // The whole plan run; returns the exit status of the port that ended it,
    // or 0 when every port completed.
    int Exec();
    // The journal of the plan run once it ended; empty when it could not be started.
    QString JournalPath() const { return m_strJournalPath; }

private:
    // Whether the plan's own programs and devices may run: allowed before
    // for these very bytes, by --trust-plan-monitors, or by the operator now.
    bool AllowMonitors();
    // Goes on from the unfinished run of this plan, when the operator wants
    // to; else sets it aside. The port to begin with.
    int OfferRestore();
    // False when the plan run stops: the coupling was not confirmed.
    bool ConfirmCoupling(int nPort);
    // The port's run; its exit status.
    int RunPort(int nPort, std::optional<KeptRun> restored);
    int End(const QString& strHow, int nExit);
    // Ends the plan run at nPort once its journal lost a record.
    int JournalLost(int nPort);
    QString PlansFolder() const;

    const TestPlan& m_plan;
    const QString m_strPath;
    const QByteArray m_sha256;
    CTestProperty& m_header;
    const Options m_options;
    RunEventPrinter& m_printer;
    QTextStream& m_err;
    TerminalOperator m_operator;
    std::unique_ptr<PlanJournal> m_pJournal;
    QString m_strPortRun; // the run journal of the port under way when the plan run was cut short
    QString m_strJournalPath;
};
