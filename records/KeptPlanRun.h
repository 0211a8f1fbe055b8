#pragma once

#include "records/JournalChain.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class JournalFolder;
class QJsonObject;
class TestPlan;

// A run of a test plan as its journal (PlanJournal) tells it: the plan it
// ran, each port with its coupling, the run journals that tested it, why it
// was skipped and how it ended with the seal of its run, where the plan run
// stands and how it ended. The plan journal is chained and sealed as a run
// journal is; with the seals it records it vouches for its ports' runs.
class KeptPlanRun
{
public:
    struct Port {
        QString strName;
        QString strCoupling; // "clamp" or "cdn:LINES", as planned
        QString strLevel;    // "3 (2 kV)"
        QString strCriterion;
        QString strConfirmed; // the coupling prompt the operator confirmed
        QStringList runs;     // the run journals started for it, in order
        QString strSkipped;   // why it was skipped; empty when it was not
        bool bEnded = false;
        QString strHow;
        QString strEndedRun;  // the run it ended with, as recorded then
        QByteArray endedSeal; // that run's seal then; empty when it had none
    };

    // The plan journal at strPath, as far as it can be read; none when it
    // holds no start of a plan run.
    static std::optional<KeptPlanRun> Read(const QString& strPath);
    // The plan run named strName (a journal's name, or its path) in strFolder.
    static std::optional<KeptPlanRun> Find(const QString& strFolder, const QString& strName);
    // Every plan run of strFolder, the oldest first.
    static std::vector<KeptPlanRun> All(const QString& strFolder);

    // The journal's file name without its suffix.
    QString Name() const;
    // The port to go on at: the one under way, else the next.
    int PortToGoOn() const { return m_nPortUnderWay >= 0 ? m_nPortUnderWay : m_nNextPort; }
    // What the operator is asked before the plan run of plan goes on.
    QString RestoreQuestion(const TestPlan& plan) const;
    // The last run journal of each port, by index; empty for none.
    QStringList PortRuns() const;
    // "running", "unfinished at port N", or how it ended.
    QString Outcome() const;
    // What keeps the plan run from verifying, one a line: its own journal's
    // chain, then each run it names whose chain does not hold, is unsealed,
    // or no longer holds the seal recorded when its port ended. Empty when
    // it verifies.
    QStringList Problems(const JournalFolder& runs) const;

    QString m_strPath;
    QString m_strPlanFile;
    QByteArray m_planSha256;
    QString m_strPlanId;
    QString m_strRevision;
    QDateTime m_started;
    std::vector<Port> m_ports;
    int m_nNextPort = 0;      // the first port after the last one ended or skipped
    int m_nPortUnderWay = -1; // started and not ended
    QString m_strPortRun;     // the run journal of the port under way
    bool m_bEnded = false;
    QString m_strHow;
    QString m_strLastReportNumber; // of the last report document issued of it
    bool m_bLive = false; // its writer still writes it
    JournalChain m_chain;

private:
    void Apply(const QJsonObject& record);
    void OnStarted(const QJsonObject& record);
    Port* PortOf(const QJsonObject& record);
    QString PortProblem(const JournalFolder& runs, int nPort, const QString& strRun) const;
};
