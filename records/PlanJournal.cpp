#include "records/PlanJournal.h"

#include "data/SafeFile.h"
#include "lab/TestPlan.h"
#include "records/JournalFolder.h"
#include "records/JournalLine.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace {

using namespace JournalRecords;

const QString kPlanStarted = QStringLiteral("plan-started");
const QString kPlanContinued = QStringLiteral("plan-continued");
const QString kCouplingConfirmed = QStringLiteral("coupling-confirmed");
const QString kPortStarted = QStringLiteral("port-started");
const QString kPortSkipped = QStringLiteral("port-skipped");
const QString kPortEnded = QStringLiteral("port-ended");
const QString kPlanEnded = QStringLiteral("plan-ended");
const QString kIndex = QStringLiteral("index"); // of the port, from 1
const QString kPlanId = QStringLiteral("plan-id");
const QString kRevision = QStringLiteral("revision");
const QString kPorts = QStringLiteral("ports");

// A plan run has a few records a port; a larger file is no plan journal.
constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

void Apply(PlanJournal::Progress& progress, const QJsonObject& record)
{
    const QString strEvent = record.value(kEvent).toString();
    const int nPort = record.value(kIndex).toInt() - 1;
    if (strEvent == kPlanStarted) {
        progress.strPlanFile = record.value(kFile).toString();
        progress.planSha256 = QByteArray::fromHex(record.value(kSha256).toString().toLatin1());
    } else if (strEvent == kPortStarted && nPort >= 0 && nPort < TestPlan::kMaxPorts) {
        progress.nPortUnderWay = nPort;
        progress.strPortRun = record.value(kRun).toString();
        while (progress.portRuns.size() <= nPort)
            progress.portRuns.append(QString());
        progress.portRuns[nPort] = progress.strPortRun;
    } else if ((strEvent == kPortEnded || strEvent == kPortSkipped) && nPort >= 0) {
        progress.nNextPort = std::max(progress.nNextPort, nPort + 1);
        if (progress.nPortUnderWay == nPort) {
            progress.nPortUnderWay = -1;
            progress.strPortRun.clear();
        }
    } else if (strEvent == kPlanEnded) {
        progress.bEnded = true;
    }
}

} // namespace

QString PlanJournal::Progress::Name() const
{
    return QFileInfo(strPath).completeBaseName();
}

QString PlanJournal::Progress::RestoreQuestion(const TestPlan& plan) const
{
    const int nPort = PortToGoOn();
    const QString strPort = nPort < int(plan.m_ports.size()) ? plan.m_ports[size_t(nPort)].m_strName : QString();
    return QStringLiteral("An unfinished run of this plan (%1) reached port %2 \"%3\". Go on from there?")
        .arg(Name())
        .arg(PortToGoOn() + 1)
        .arg(strPort);
}

QString PlanJournal::FolderIn(const QString& strRunJournals)
{
    return QDir(strRunJournals).filePath(QStringLiteral("plans"));
}

std::optional<KeptRun> PlanJournal::PortRunToGoOn(const JournalFolder& journals, const QString& strRun,
                                                  int64_t nSteps, bool& bCompleted)
{
    bCompleted = false;
    if (strRun.isEmpty())
        return std::nullopt;
    KeptRun run = journals.Find(strRun);
    bCompleted = run.m_bEnded && run.m_strHow == kHowCompleted;
    if (!run.IsUnfinished() || run.m_nStepCount != nSteps)
        return std::nullopt;
    return run;
}

PlanJournal::PlanJournal(std::unique_ptr<JournalWriter> pWriter)
    : m_pWriter(std::move(pWriter))
{
}

PlanJournal::~PlanJournal() = default;

std::unique_ptr<PlanJournal> PlanJournal::Start(const QString& strFolder, const QString& strPlanFile,
                                                const QByteArray& planSha256, const TestPlan& plan,
                                                QString& strError)
{
    QJsonArray ports;
    for (const PlanPort& port : plan.m_ports)
        ports.append(port.m_strName);
    const QJsonObject start{{kEvent, kPlanStarted},
                            {kFile, strPlanFile},
                            {kSha256, QString::fromLatin1(planSha256.toHex())},
                            {kPlanId, plan.m_strPlanId},
                            {kRevision, plan.m_strRevision},
                            {kPorts, ports},
                            {kVersion, QCoreApplication::applicationVersion()},
                            {kPid, QCoreApplication::applicationPid()}};
    std::unique_ptr<JournalWriter> pWriter =
        JournalWriter::Create(strFolder, QDateTime::currentDateTime(), {start}, strError);
    return pWriter ? std::unique_ptr<PlanJournal>(new PlanJournal(std::move(pWriter))) : nullptr;
}

std::unique_ptr<PlanJournal> PlanJournal::Continue(const Progress& progress, QString& strError)
{
    std::unique_ptr<JournalWriter> pWriter = JournalWriter::OpenToEnd(progress.strPath, {}, strError); // a plan's index of its runs, each sealed on its own
    if (!pWriter)
        return nullptr;
    if (!pWriter->Append({{kEvent, kPlanContinued}, {kPid, QCoreApplication::applicationPid()}})) {
        strError = pWriter->ErrorString();
        return nullptr;
    }
    return std::unique_ptr<PlanJournal>(new PlanJournal(std::move(pWriter)));
}

PlanJournal::Resumed PlanJournal::GoOnOrEnd(const Progress& progress, bool bGoOn, QString& strError)
{
    Resumed resumed;
    resumed.pJournal = Continue(progress, strError);
    if (!resumed.pJournal)
        return resumed;
    if (!bGoOn) {
        resumed.pJournal->End(QStringLiteral("interrupted (not restored)"));
        resumed.pJournal.reset();
        return resumed;
    }
    resumed.nPort = progress.PortToGoOn();
    resumed.strPortRun = progress.nPortUnderWay >= 0 ? progress.strPortRun : QString();
    return resumed;
}

std::optional<PlanJournal::Progress> PlanJournal::Read(const QString& strPath)
{
    QFile file;
    QString strError;
    if (!SafeFile::OpenForReading(file, strPath, strError) || file.size() > kMaxBytes)
        return std::nullopt;
    Progress progress;
    progress.strPath = strPath;
    const QByteArray bytes = file.read(kMaxBytes);
    for (const QByteArray& line : bytes.split('\n')) {
        // A record cut short by a kill, or damaged, is passed over.
        if (const std::optional<QJsonObject> record = JournalLine::Decode(line))
            Apply(progress, *record);
    }
    if (progress.strPlanFile.isEmpty())
        return std::nullopt;
    return progress;
}

std::optional<PlanJournal::Progress> PlanJournal::FindUnfinished(const QString& strFolder,
                                                                 const QString& strPlanFile,
                                                                 const QByteArray& planSha256)
{
    const QDir folder(strFolder);
    QStringList names = folder.entryList({QStringLiteral("*") + JournalWriter::kSuffix}, QDir::Files, QDir::Name);
    // The names sort by the time the runs started: the newest first.
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        const std::optional<Progress> progress = Read(folder.filePath(*it));
        if (progress && !progress->bEnded && progress->strPlanFile == strPlanFile
            && progress->planSha256 == planSha256)
            return progress;
    }
    return std::nullopt;
}

bool PlanJournal::Write(const QString& strEvent, int nPort, const QString& strPort, const QString& strField,
                        const QString& strValue)
{
    return Append({{kEvent, strEvent}, {kIndex, nPort + 1}, {JournalRecords::kPort, strPort}, {strField, strValue}});
}

bool PlanJournal::Append(const QJsonObject& record)
{
    if (m_pWriter->Append(record))
        return true;
    if (!m_bIncomplete) {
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

bool PlanJournal::PortEnded(int nPort, const QString& strPort, const QString& strHow)
{
    return Write(kPortEnded, nPort, strPort, kHow, strHow);
}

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
