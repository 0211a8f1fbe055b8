/*
 * Writes the journal of a plan run and takes it up again after a cut. Start, Continue and Hold
 * each open a JournalWriter and wrap it in a PlanJournal, which owns it from then on; the event
 * methods then build one record each and pass it to Append, the single place where a failed write
 * is noticed and reported. To resume, FindUnfinished gives the progress, GoOnOrEnd reopens its
 * journal and names the port, and PortRunToGoOn decides whether that port's own run can be
 * continued.
 */
#include "records/PlanJournal.h"

#include "lab/TestPlan.h"
#include "records/JournalFolder.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"
#include "records/PlanRecords.h"
#include "records/RunAudit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

using namespace JournalRecords;
using namespace PlanRecords;

namespace {

// Records the ports as text in plan order, so the journal tells what was planned without the plan
// file. Level 3 at 2 kV is written as "3 (2 kV)".
QJsonArray PortsOf(const TestPlan& plan)
{
    QJsonArray ports;
    for (const PlanPort& port : plan.m_ports) {
        const QString strLevel = QStringLiteral("%1 (%2 kV)")
                                     .arg(BurstPresets::LevelText(port.m_nLevel),
                                          BurstPresets::KiloVoltText(port.m_setting.m_valVolt.m_lValue));
        ports.append(QJsonObject{{kName, port.m_strName},
                                 {kCoupling, BurstPresets::CouplingText(BurstPresets::CouplingOf(port.m_setting))},
                                 {kLevel, strLevel},
                                 {kCriterion, PerformanceCriteria::Text(port.m_nCriterion)}});
    }
    return ports;
}

} // namespace

QString PlanJournal::FolderIn(const QString& strRunJournals)
{
    return QDir(strRunJournals).filePath(QStringLiteral("plans"));
}

std::optional<KeptRun> PlanJournal::PortRunToGoOn(const JournalFolder& journals, const QString& strRun,
                                                  int64_t nSteps, bool& bCompleted)
{
    // Cleared first, so the caller never reads an old value on the early returns.
    bCompleted = false;
    if (strRun.isEmpty())
        return std::nullopt;
    KeptRun run = journals.Find(strRun);
    bCompleted = run.m_bEnded && run.m_strHow == kHowCompleted;
    // The step count must match as well: a run of 20 steps cannot go on at a port that now has 24.
    // bCompleted is already set by then, so a completed run returns none but is still told apart
    // from an unusable one.
    if (!run.IsUnfinished() || run.m_nStepCount != nSteps)
        return std::nullopt;
    return run;
}

PlanJournal::PlanJournal(std::unique_ptr<JournalWriter> pWriter)
    : m_pWriter(std::move(pWriter))
{
}

// Defined here because the header only declares JournalWriter, and unique_ptr needs the whole type
// to delete it.
PlanJournal::~PlanJournal() = default;

std::unique_ptr<PlanJournal> PlanJournal::Start(const QString& strFolder, const QString& strPlanFile,
                                                const QByteArray& planSha256, const TestPlan& plan,
                                                QString& strError)
{
    // The file and the hash of its bytes are what FindUnfinished later matches, so both belong in
    // the first record.
    const QJsonObject start{{kEvent, kPlanStarted},
                            {kFile, strPlanFile},
                            {kSha256, QString::fromLatin1(planSha256.toHex())},
                            {kPlanId, plan.m_strPlanId},
                            {kRevision, plan.m_strRevision},
                            {kPorts, PortsOf(plan)},
                            {kVersion, QCoreApplication::applicationVersion()},
                            {kPid, QCoreApplication::applicationPid()}};
    std::unique_ptr<JournalWriter> pWriter =
        JournalWriter::Create(strFolder, QDateTime::currentDateTime(), {start}, strError, QStringLiteral("plan"));
    // The constructor is private, so make_unique cannot be used.
    return pWriter ? std::unique_ptr<PlanJournal>(new PlanJournal(std::move(pWriter))) : nullptr;
}

std::unique_ptr<PlanJournal> PlanJournal::Continue(const KeptPlanRun& progress, QString& strError)
{
    // The new records are to follow on from the last one read; a journal without a chain passes an
    // empty head.
    const QByteArray head = progress.m_chain.HasChain() ? progress.m_chain.Head() : QByteArray();
    std::unique_ptr<JournalWriter> pWriter = JournalWriter::OpenToEnd(progress.m_strPath, head, strError);
    if (!pWriter)
        return nullptr;
    // The continuation is recorded before anyone gets the journal; if that fails, the writer is
    // dropped and no PlanJournal exists to be marked incomplete.
    if (!pWriter->Append({{kEvent, kPlanContinued}, {kPid, QCoreApplication::applicationPid()}})) {
        strError = pWriter->ErrorString();
        return nullptr;
    }
    return std::unique_ptr<PlanJournal>(new PlanJournal(std::move(pWriter)));
}

std::unique_ptr<PlanJournal> PlanJournal::Hold(const KeptPlanRun& plan, QString& strError)
{
    std::unique_ptr<JournalWriter> pWriter = JournalWriter::OpenToEnd(plan.m_strPath, plan.m_chain.Head(), strError);
    if (!pWriter)
        return nullptr;
    // Read again only once the writer is open: a head that differs from the caller's shows that
    // the journal changed after plan was read, and the report would then be issued under an
    // outdated state. Unlike Continue, this appends nothing.
    const std::optional<KeptPlanRun> now = KeptPlanRun::Read(plan.m_strPath);
    if (!now || now->m_chain.Head() != plan.m_chain.Head()) {
        strError = QStringLiteral("the plan run's journal was written while the report was begun: issue it again");
        return nullptr;
    }
    return std::unique_ptr<PlanJournal>(new PlanJournal(std::move(pWriter)));
}

PlanJournal::Resumed PlanJournal::GoOnOrEnd(const KeptPlanRun& progress, bool bGoOn, const JournalFolder& runs,
                                            QString& strError)
{
    Resumed resumed;
    // Needed for both answers, since ending the plan run also writes to its journal; a declined
    // run therefore holds a continued record followed by its end.
    resumed.pJournal = Continue(progress, strError);
    if (!resumed.pJournal)
        return resumed;
    if (!bGoOn) {
        // Offered no more, as a run not restored is not; one that cannot be
        // set aside now is by the next run of the plan's first port.
        if (progress.m_nPortUnderWay >= 0) {
            QString strNotSetAside;
            if (const KeptRun cut = runs.Find(progress.m_strPortRun); cut.IsUnfinished())
                runs.SetAside(cut, QStringLiteral("not restored"), strNotSetAside);
        }
        // Ended only after the cut port's run was dealt with. The journal is then released, so
        // with bGoOn false a null pJournal is the normal result and not a sign of failure.
        resumed.pJournal->End(QStringLiteral("interrupted (not restored)"));
        resumed.pJournal.reset();
        return resumed;
    }
    resumed.nPort = progress.PortToGoOn();
    // A run is named only for a port that was under way; when going on at the next port it stays
    // empty, and PortRunToGoOn then returns none.
    resumed.strPortRun = progress.m_nPortUnderWay >= 0 ? progress.m_strPortRun : QString();
    return resumed;
}

std::optional<KeptPlanRun> PlanJournal::FindUnfinished(const QString& strFolder, const QString& strPlanFile,
                                                        const QByteArray& planSha256)
{
    std::vector<KeptPlanRun> runs = KeptPlanRun::All(strFolder);
    // All lists the oldest first, so walking backwards finds the newest match. A plan file edited
    // since then has another hash and does not match.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (!it->m_bEnded && it->m_strPlanFile == strPlanFile && it->m_planSha256 == planSha256)
            return std::move(*it);
    }
    return std::nullopt;
}

// Ports are counted from 0 in the program and from 1 in the journal: nPort 0 is written as index
// 1. Whoever reads the index back must subtract 1.
bool PlanJournal::Write(const QString& strEvent, int nPort, const QString& strPort, const QString& strField,
                        const QString& strValue)
{
    return Append({{kEvent, strEvent}, {kIndex, nPort + 1}, {kPort, strPort}, {strField, strValue}});
}

bool PlanJournal::Append(const QJsonObject& record)
{
    if (m_pWriter->Append(record))
        return true;
    // Only the first failure marks the journal and tells the listener. Later records are still
    // tried, and each that fails returns false without another message.
    if (!m_bIncomplete) {
        // Set before the callback runs, so IsIncomplete already answers true inside it.
        m_bIncomplete = true;
        m_pWriter->MarkIncomplete();
        if (m_onWriteFailed)
            m_onWriteFailed(QStringLiteral("The plan run's journal %1 could not be written: %2.\n"
                                           "Its record of the plan run is incomplete.")
                                .arg(QDir::toNativeSeparators(m_pWriter->FilePath()), m_pWriter->ErrorString()));
    }
    return false;
}

void PlanJournal::SetOnWriteFailed(std::function<void(const QString&)> onFailed)
{
    m_onWriteFailed = std::move(onFailed);
}

bool PlanJournal::CouplingConfirmed(int nPort, const QString& strPort, const QString& strText)
{
    return Write(kCouplingConfirmed, nPort, strPort, kText, strText);
}

bool PlanJournal::PortStarted(int nPort, const QString& strPort, const QString& strRun)
{
    return Write(kPortStarted, nPort, strPort, kRun, strRun);
}

bool PlanJournal::PortSkipped(int nPort, const QString& strPort, const QString& strReason)
{
    return Write(kPortSkipped, nPort, strPort, kReason, strReason);
}

bool PlanJournal::PortEnded(int nPort, const QString& strPort, const QString& strHow, const KeptRun* pRun)
{
    QJsonObject record{{kEvent, kPortEnded}, {kIndex, nPort + 1}, {kPort, strPort}, {kHow, strHow}};
    // Without a run, both fields are left out rather than written empty. The seal is the one pRun
    // held when it was read, so the run should be read after its journal was sealed.
    if (pRun) {
        record.insert(kRun, pRun->Name());
        record.insert(kSeal, QString::fromLatin1(pRun->m_chain.Seal()));
    }
    return Append(record);
}

bool PlanJournal::ReportIssued(const QString& strNumber, const QString& strSupersedes, const QString& strReason,
                               const QByteArray& seal,
                               QString& strError)
{
    // A failure here passes through Append like any other, so it also marks the journal
    // incomplete; strError is for the caller issuing the report.
    if (Append(RunAudit::ReportRecord(strNumber, strSupersedes, strReason, seal)))
        return true;
    strError = QStringLiteral("the plan run's journal %1 could not be written: %2")
                   .arg(QDir::toNativeSeparators(m_pWriter->FilePath()), m_pWriter->ErrorString());
    return false;
}

// This record is what stops FindUnfinished from offering the plan run again.
bool PlanJournal::End(const QString& strHow)
{
    return Append({{kEvent, kPlanEnded}, {kHow, strHow}});
}

QString PlanJournal::Name() const
{
    return QFileInfo(m_pWriter->FilePath()).completeBaseName();
}

QString PlanJournal::Path() const
{
    return m_pWriter->FilePath();
}

QString PlanJournal::ErrorString() const
{
    return m_pWriter->ErrorString();
}
