#pragma once

#include "records/KeptPlanRun.h"
#include "records/KeptRun.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class JournalFolder;
class JournalWriter;
class TestPlan;

// The journal of one run of a test plan, chained and sealed as a run's
// journal is (KeptPlanRun reads it): which port is under way and the run
// journal that records its steps (each of whose records names the port),
// the coupling each port was connected with, the ports skipped and why, and
// how each port and the plan ended, with the seal of the port's run. A plan
// run that a crash or a kill cut short goes on from it at the port it
// reached.
class PlanJournal
{
public:
    // An unfinished plan run taken up again: its journal, the port to begin
    // with and the run journal of that port when it was under way.
    struct Resumed {
        std::unique_ptr<PlanJournal> pJournal;
        int nPort = 0;
        QString strPortRun;
    };

    // The folder of plan journals beside the run journals of strRunJournals.
    static QString FolderIn(const QString& strRunJournals);
    // The run strRun of a port that was under way when its plan run was cut
    // short: to go on from when it is unfinished and of the port's nSteps;
    // bCompleted when it completed before the cut. None otherwise.
    static std::optional<KeptRun> PortRunToGoOn(const JournalFolder& journals, const QString& strRun,
                                                int64_t nSteps, bool& bCompleted);

    ~PlanJournal();

    // A new plan run of strPlanFile (these bytes) in strFolder; none, with
    // the reason, when it cannot be started.
    static std::unique_ptr<PlanJournal> Start(const QString& strFolder, const QString& strPlanFile,
                                              const QByteArray& planSha256, const TestPlan& plan, QString& strError);
    // The unfinished plan run of progress goes on; none, with the reason,
    // when another program writes it.
    static std::unique_ptr<PlanJournal> Continue(const KeptPlanRun& progress, QString& strError);
    // The ended plan run of plan, held until its report's number is recorded
    // in it; none, with the reason, when it cannot be written or changed
    // since plan was read.
    static std::unique_ptr<PlanJournal> Hold(const KeptPlanRun& plan, QString& strError);
    // With bGoOn the unfinished plan run of progress goes on where it was cut
    // short; else it is ended as not restored, with the run of the port it
    // cut short in runs, and nothing goes on. No journal, with the reason,
    // when it cannot be written.
    static Resumed GoOnOrEnd(const KeptPlanRun& progress, bool bGoOn, const JournalFolder& runs, QString& strError);

    // The newest plan run of exactly these bytes of this plan file in
    // strFolder that never ended.
    static std::optional<KeptPlanRun> FindUnfinished(const QString& strFolder, const QString& strPlanFile,
                                                  const QByteArray& planSha256);

    // Each is written and synced before it returns; false when it was not.
    bool CouplingConfirmed(int nPort, const QString& strPort, const QString& strText);
    bool PortStarted(int nPort, const QString& strPort, const QString& strRun);
    bool PortSkipped(int nPort, const QString& strPort, const QString& strReason);
    // pRun: the run the port ended with, whose seal is recorded; none when it did not run.
    bool PortEnded(int nPort, const QString& strPort, const QString& strHow, const KeptRun* pRun);
    bool End(const QString& strHow);
    // The number of the plan run's report document, issued under its seal;
    // false, with the reason, when it was not recorded.
    bool ReportIssued(const QString& strNumber, const QString& strSupersedes, const QString& strReason, const QByteArray& seal,
                      QString& strError);

    QString Name() const;
    QString Path() const;
    QString ErrorString() const;
    // Told once, at the first record that does not reach the disk; the
    // journal is then marked incomplete.
    void SetOnWriteFailed(std::function<void(const QString& strMessage)> onFailed);
    bool IsIncomplete() const { return m_bIncomplete; }

private:
    explicit PlanJournal(std::unique_ptr<JournalWriter> pWriter);
    bool Write(const QString& strEvent, int nPort, const QString& strPort, const QString& strField,
               const QString& strValue);

    bool Append(const QJsonObject& record);

    std::unique_ptr<JournalWriter> m_pWriter;
    std::function<void(const QString&)> m_onWriteFailed;
    bool m_bIncomplete = false;
};
