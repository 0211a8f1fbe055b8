/*
 * Reads the journals of plan runs and turns them into terminal output: tab-separated lines for
 * List and Show, a verdict with the seal for Verify. PlanRuns reads the kept plan runs once, and
 * its result is what List and PlanOfRuns work on. Verify, Show and Approve instead look one plan
 * run up by name; their empty result means that the name is no plan run, so a caller can tell this
 * from an exit status and try the name as something else.
 */
#include "app/cli/PlanJournalCommand.h"

#include "app/DataFolders.h"
#include "app/cli/ExitCode.h"
#include "data/ZonedTime.h"
#include "records/JournalFolder.h"
#include "records/PlanJournal.h"
#include "report/OverallResult.h"

namespace {

// Derived from the folder of the run journals in the same way as in PlanSession and ReportCommand;
// if one of them differed, plan runs written there would not be found here.
QString PlansFolder()
{
    return PlanJournal::FolderIn(DataFolders::RunJournals());
}

QString TimeText(const QDateTime& time)
{
    return time.isValid() ? ZonedTime::Text(time) : QStringLiteral("----");
}

QString PortsText(const KeptPlanRun& plan)
{
    QStringList names;
    for (const KeptPlanRun::Port& port : plan.m_ports)
        names << port.strName;
    // The names go in last, so a percent mark in a port's name is not taken for a placeholder.
    // Ports "AC mains" and "DC" give "2 ports: AC mains, DC".
    return QStringLiteral("%1 ports: %2").arg(names.size()).arg(names.join(QStringLiteral(", ")));
}

// How the port fared: how it ended, why it was skipped, or that it was not reached.
QString PortOutcome(const KeptPlanRun& plan, int nPort)
{
    const KeptPlanRun::Port& port = plan.m_ports[size_t(nPort)];
    // The order of the tests decides: a reason for skipping wins over an ending, and only a port
    // with neither is compared with the port under way.
    if (!port.strSkipped.isEmpty())
        return QStringLiteral("skipped: ") + port.strSkipped;
    if (port.bEnded)
        return port.strHow;
    if (nPort == plan.m_nPortUnderWay)
        return plan.m_bLive ? QStringLiteral("running") : QStringLiteral("cut short");
    return QStringLiteral("not reached");
}

} // namespace

std::vector<KeptPlanRun> PlanJournalCommand::PlanRuns()
{
    return KeptPlanRun::All(PlansFolder());
}

QHash<QString, QString> PlanJournalCommand::PlanOfRuns(const std::vector<KeptPlanRun>& plans)
{
    QHash<QString, QString> planOfRuns;
    for (const KeptPlanRun& plan : plans) {
        for (size_t i = 0; i < plan.m_ports.size(); ++i) {
            // A port can hold several runs, and each gets an entry of its own with the same text.
            // The index counts from 0 and the text from 1, so m_ports[0] reads "port 1".
            for (const QString& strRun : plan.m_ports[i].runs)
                planOfRuns.insert(strRun, QStringLiteral("%1 port %2 \"%3\"").arg(plan.Name()).arg(i + 1).arg(plan.m_ports[i].strName));
        }
    }
    return planOfRuns;
}

void PlanJournalCommand::List(const std::vector<KeptPlanRun>& plans, QTextStream& out)
{
    for (const KeptPlanRun& plan : plans) {
        out << plan.Name() << '\t' << TimeText(plan.m_started) << '\t' << plan.m_strPlanFile << '\t' << PortsText(plan)
            << '\t' << plan.Outcome() << '\t' << plan.m_chain.SealText() << '\n';
    }
}

std::optional<int> PlanJournalCommand::Verify(const QString& strName, const QString& strSeal, QTextStream& out,
                                              QTextStream& err)
{
    const std::optional<KeptPlanRun> plan = KeptPlanRun::Find(PlansFolder(), strName);
    if (!plan)
        return std::nullopt;
    const QStringList problems = plan->Problems(JournalFolder(DataFolders::RunJournals()));
    // Every problem is printed before giving up, so one call shows all that does not fit.
    for (const QString& strProblem : problems)
        err << strProblem << '\n';
    if (!problems.isEmpty())
        return EXIT_NOT_VERIFIED;
    const QByteArray seal = plan->m_chain.Seal();
    // The seal to compare is optional; without it only the journal's own consistency is checked.
    // Spaces around it and capital letters do not matter, as it is trimmed and lowered first.
    if (!strSeal.isEmpty() && seal != strSeal.trimmed().toLower().toLatin1()) {
        err << "The plan run " << plan->Name() << " does not verify: its seal is " << seal << ", not "
            << strSeal.trimmed() << ".\n";
        return EXIT_NOT_VERIFIED;
    }
    qsizetype nRuns = 0;
    // Counts runs, not ports: two ports with 2 runs and 1 run give 3.
    for (const KeptPlanRun::Port& port : plan->m_ports)
        nRuns += port.runs.size();
    out << "The plan run " << plan->Name() << " verifies: " << plan->m_chain.LastFitting()
        << " records, sealed, and so do the " << nRuns << " runs of its ports, each with the seal recorded when "
        << "its port ended.\n"
        << seal << '\n';
    return EXIT_OK;
}

// The header of the plan run, then one port a line, separated by tabs:
// number, name, coupling, level, criterion, the coupling confirmed, its
// runs, how it fared, the result of its last run.
std::optional<int> PlanJournalCommand::Approve(const QString& strName, QTextStream& err)
{
    const std::optional<KeptPlanRun> plan = KeptPlanRun::Find(PlansFolder(), strName);
    if (!plan)
        return std::nullopt;
    // The lookup only serves to recognise the name; nothing is approved, hence the usage status.
    err << "The plan run " << plan->Name() << " is approved port by port: approve the run of each port "
        << "(journal show " << plan->Name() << " names them).\n";
    return EXIT_USAGE;
}

std::optional<int> PlanJournalCommand::Show(const QString& strName, QTextStream& out)
{
    const std::optional<KeptPlanRun> plan = KeptPlanRun::Find(PlansFolder(), strName);
    if (!plan)
        return std::nullopt;
    out << "Plan run\t" << plan->Name() << "\nPlan\t" << plan->m_strPlanFile << "\nPlan id\t" << plan->m_strPlanId
        << "\nRevision\t" << plan->m_strRevision << "\nStarted\t" << TimeText(plan->m_started) << "\nOutcome\t"
        << plan->Outcome() << "\nSeal\t" << plan->m_chain.SealText()
        << "\nPort\tName\tCoupling\tLevel\tCriterion\tConfirmed\tRuns\tOutcome\tResult\n";
    const JournalFolder journals(DataFolders::RunJournals());
    for (size_t i = 0; i < plan->m_ports.size(); ++i) {
        const KeptPlanRun::Port& port = plan->m_ports[i];
        // A port that was run more than once is judged by its last run alone; one without runs
        // leaves the column empty, so the columns still line up with the heading.
        const QString strResult = port.runs.isEmpty() ? QString() : OverallResultOf(journals.Find(port.runs.last()));
        out << i + 1 << '\t' << port.strName << '\t' << port.strCoupling << '\t' << port.strLevel << '\t'
            << port.strCriterion << '\t' << (port.strConfirmed.isEmpty() ? "no" : "yes") << '\t'
            << port.runs.join(QStringLiteral(", ")) << '\t' << PortOutcome(*plan, int(i)) << '\t' << strResult << '\n';
    }
    return EXIT_OK;
}
