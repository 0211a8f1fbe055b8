/*
 * Rebuilds the state of a test plan's run from its journal. Reading passes each line that decodes
 * to the chain check and then applies it to the list of ports, so the state is what the records
 * say in file order. From that state come the run's outcome, the question whether to go on and the
 * latest run of each port. The problem check goes further and compares the plan's journal with the
 * journals of the runs it names.
 */
#include "records/KeptPlanRun.h"

#include "data/SafeFile.h"
#include "data/Sentence.h"
#include "lab/TestPlan.h"
#include "records/FileLock.h"
#include "records/JournalFolder.h"
#include "records/JournalLine.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"
#include "records/PlanRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

using namespace JournalRecords;
using namespace PlanRecords;

namespace {

// A plan run has a few records a port; a larger file is no plan journal.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

} // namespace

std::optional<KeptPlanRun> KeptPlanRun::Read(const QString& strPath)
{
    QFile file;
    QString strError;
    // The size is checked before anything is read, and the read below has the same limit because a
    // journal still being written can grow in between.
    if (!SafeFile::OpenForReading(file, strPath, strError) || file.size() > kMaxBytes)
        return std::nullopt;
    KeptPlanRun run;
    run.m_strPath = strPath;
    run.m_bLive = FileLock::IsHeldElsewhere(file.handle());
    const QByteArray bytes = file.read(kMaxBytes);
    int nLine = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        // Empty lines are counted before they are skipped, so the numbers given to the chain are
        // those of the lines in the file.
        ++nLine;
        if (line.isEmpty())
            continue;
        // A record cut short by a kill, or damaged, is passed over.
        const std::optional<QJsonObject> record = JournalLine::Decode(line);
        if (!record) {
            run.m_chain.OnDamaged(nLine);
            continue;
        }
        const QString strEvent = record->value(kEvent).toString();
        run.m_chain.OnRecord(nLine, JournalLine::JsonOf(line), strEvent, record->value(kRun).toString(),
                             JournalChain::NamedSeal(strEvent, *record), record->value(kPassesOver).toBool());
        run.Apply(*record);
    }
    // Without a plan-started record that names a plan file this is no plan run. That is also how
    // All passes over other journals in the same folder.
    if (run.m_strPlanFile.isEmpty())
        return std::nullopt;
    return run;
}

// A name with a slash is taken as a path, as it stands. Other names are looked up in strFolder,
// with or without the suffix.
std::optional<KeptPlanRun> KeptPlanRun::Find(const QString& strFolder, const QString& strName)
{
    if (strName.contains(QLatin1Char('/')))
        return Read(strName);
    const QString strFile = strName.endsWith(JournalWriter::kSuffix) ? strName : strName + JournalWriter::kSuffix;
    return Read(QDir(strFolder).absoluteFilePath(strFile));
}

std::vector<KeptPlanRun> KeptPlanRun::All(const QString& strFolder)
{
    const QDir folder(strFolder);
    std::vector<KeptPlanRun> runs;
    // The names sort by the time the runs started.
    for (const QString& strName : folder.entryList({QStringLiteral("*") + JournalWriter::kSuffix}, QDir::Files,
                                                   QDir::Name)) {
        if (std::optional<KeptPlanRun> run = Read(folder.filePath(strName)))
            runs.push_back(std::move(*run));
    }
    return runs;
}

void KeptPlanRun::Apply(const QJsonObject& record)
{
    const QString strEvent = record.value(kEvent).toString();
    if (strEvent == kPlanStarted) {
        // Only the first start that names a plan counts. Applying a repeated one would append its
        // ports a second time.
        if (m_strPlanFile.isEmpty())
            OnStarted(record);
        return;
    }
    if (strEvent == kPlanEnded) {
        m_bEnded = true;
        m_strHow = record.value(kHow).toString();
        return;
    }
    if (strEvent == kReportIssued) {
        m_strLastReportNumber = record.value(kNumber).toString();
        return;
    }
    Port* pPort = PortOf(record);
    if (!pPort)
        return;
    // The port's index from 0, from its place in the vector. pPort is good only until the vector
    // grows, so it is not kept beyond this record.
    const int nPort = int(pPort - m_ports.data());
    if (strEvent == kCouplingConfirmed) {
        pPort->strConfirmed = record.value(kText).toString();
    } else if (strEvent == kPortStarted) {
        m_nPortUnderWay = nPort;
        m_strPortRun = record.value(kRun).toString();
        // A port that is started again keeps its earlier runs; the newest is last, which PortRuns
        // relies on.
        pPort->runs.append(m_strPortRun);
    } else if (strEvent == kPortSkipped || strEvent == kPortEnded) {
        // Both events finish with the port, but only port-ended sets bEnded, which PortProblem
        // needs before it compares a seal.
        pPort->strSkipped = record.value(kReason).toString();
        pPort->bEnded = strEvent == kPortEnded;
        pPort->strHow = record.value(kHow).toString();
        pPort->strEndedRun = record.value(kRun).toString();
        pPort->endedSeal = record.value(kSeal).toString().toLatin1();
        // Never moves back: after port index 2 has ended the next is 3, and a later record for
        // index 0 leaves it at 3.
        m_nNextPort = std::max(m_nNextPort, nPort + 1);
        // The end of another port leaves the one under way untouched.
        if (m_nPortUnderWay == nPort) {
            m_nPortUnderWay = -1;
            m_strPortRun.clear();
        }
    }
}

// Journals of the first plan runs name their ports only.
void KeptPlanRun::OnStarted(const QJsonObject& record)
{
    m_strPlanFile = record.value(kFile).toString();
    m_planSha256 = QByteArray::fromHex(record.value(kSha256).toString().toLatin1());
    m_strPlanId = record.value(kPlanId).toString();
    m_strRevision = record.value(kRevision).toString();
    m_started = QDateTime::fromString(record.value(kTime).toString(), Qt::ISODateWithMs);
    for (const QJsonValue& value : record.value(kPorts).toArray()) {
        // For a port given as a plain name this object is empty, so coupling, level and criterion
        // stay empty.
        const QJsonObject planned = value.toObject();
        Port& port = m_ports.emplace_back();
        port.strName = value.isString() ? value.toString() : planned.value(kName).toString();
        port.strCoupling = planned.value(kCoupling).toString();
        port.strLevel = planned.value(kLevel).toString();
        port.strCriterion = planned.value(kCriterion).toString();
        if (m_ports.size() == size_t(TestPlan::kMaxPorts))
            break;
    }
}

// Finds the port by the record's index, which counts from 1. A missing index or one that is no
// number reads as 0 and gives none, as does one above kMaxPorts, so a wrong record cannot make the
// list grow without bound. An index beyond the known ports adds the ports up to it.
KeptPlanRun::Port* KeptPlanRun::PortOf(const QJsonObject& record)
{
    const int nPort = record.value(kIndex).toInt() - 1;
    if (nPort < 0 || nPort >= TestPlan::kMaxPorts)
        return nullptr;
    while (m_ports.size() <= size_t(nPort))
        m_ports.emplace_back().strName = record.value(kPort).toString();
    return &m_ports[size_t(nPort)];
}

// Only the last suffix is removed, because the time in a journal's name has a dot of its own
// before the milliseconds.
QString KeptPlanRun::Name() const
{
    return QFileInfo(m_strPath).completeBaseName();
}

QString KeptPlanRun::RestoreQuestion(const TestPlan& plan) const
{
    const int nPort = PortToGoOn();
    // The plan may have fewer ports than the run reached; the name is then left empty and not read
    // past the end.
    const QString strPort = nPort < int(plan.m_ports.size()) ? plan.m_ports[size_t(nPort)].m_strName : QString();
    return QStringLiteral("An unfinished run of this plan (%1) reached port %2 \"%3\". Go on from there?")
        .arg(Name())
        .arg(nPort + 1)
        .arg(strPort);
}

QStringList KeptPlanRun::PortRuns() const
{
    QStringList runs;
    // For a port without runs the index is -1, for which value() gives an empty text. These stay
    // in the middle so that positions match the ports: runs A and B, none, C, none give B, empty,
    // C.
    for (const Port& port : m_ports)
        runs.append(port.runs.value(port.runs.size() - 1));
    while (!runs.isEmpty() && runs.last().isEmpty())
        runs.removeLast();
    return runs;
}

// A recorded end counts first, even while the journal is still locked; the lock only tells a
// running plan from an unfinished one.
QString KeptPlanRun::Outcome() const
{
    if (m_bEnded)
        return m_strHow;
    return m_bLive ? QStringLiteral("running") : QStringLiteral("unfinished at port %1").arg(PortToGoOn() + 1);
}

QStringList KeptPlanRun::Problems(const JournalFolder& runs) const
{
    QStringList problems;
    if (const QString strProblem = m_chain.Problem(); !strProblem.isEmpty())
        problems << Sentence(QStringLiteral("The plan run %1 %2").arg(Name(), strProblem));
    for (size_t i = 0; i < m_ports.size(); ++i) {
        // Each run of a port is checked, including those that a later start replaced.
        for (const QString& strRun : m_ports[i].runs) {
            if (const QString strProblem = PortProblem(runs, int(i), strRun); !strProblem.isEmpty())
                problems << Sentence(QStringLiteral("Port %1 \"%2\": %3").arg(i + 1).arg(m_ports[i].strName, strProblem));
        }
    }
    return problems;
}

QString KeptPlanRun::PortProblem(const JournalFolder& runs, int nPort, const QString& strRun) const
{
    const KeptRun run = runs.Find(strRun);
    if (!run.m_strError.isEmpty() || !run.IsRun())
        return QStringLiteral("the run %1 cannot be read: %2")
            .arg(strRun, run.m_strError.isEmpty() ? QStringLiteral("it holds no start of a run") : run.m_strError);
    if (const QString strProblem = run.m_chain.Problem(); !strProblem.isEmpty())
        return QStringLiteral("the run %1 %2").arg(strRun, strProblem);
    const Port& port = m_ports[size_t(nPort)];
    // The seal was recorded for the run the port ended with, so earlier runs, and those of skipped
    // or open ports, are done once they read well and their chain holds.
    if (!port.bEnded || port.strEndedRun != strRun)
        return {};
    if (port.endedSeal.isEmpty())
        return QStringLiteral("the run %1 had no seal when its port ended").arg(strRun);
    // Amendments, approvals and issued reports may follow a run's end, so its last record need not
    // be the seal. The chain is asked for the recorded seal instead.
    if (run.m_chain.SealedAt(port.endedSeal) < 0)
        return QStringLiteral("the run %1 no longer holds the seal %2 recorded when its port ended")
            .arg(strRun, QString::fromLatin1(port.endedSeal));
    return {};
}
