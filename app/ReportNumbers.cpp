/*
 * Issues report numbers from a single counter in the settings, which holds the last number taken.
 * Issue and Withdraw hold a lock file from reading the counter until they have checked that its
 * new value was kept. Issue also looks through the journals, so the counter alone does not decide
 * the next number. Identify builds on Issue and passes its reason for a failure on.
 */
#include "app/ReportNumbers.h"

#include "app/AppInfo.h"
#include "app/DataFolders.h"
#include "app/ProgramSettings.h"
#include "records/JournalFolder.h"
#include "records/KeptPlanRun.h"
#include "records/PlanJournal.h"
#include "report/PdfReportInput.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

// The key holds no prefix: after R-0041 a report with another prefix gets 42 or higher, not 1.
const QString kLast = QStringLiteral("Report Numbers/last");
const QString kDefaultPrefix = QStringLiteral("R-");

QString PrefixOf(const QString& strPrefix)
{
    return strPrefix.isEmpty() ? kDefaultPrefix : strPrefix;
}

QString NumberText(const QString& strPrefix, qint64 nNumber)
{
    // Four is a minimum width: 42 becomes 0042, while 12345 keeps its five digits.
    return PrefixOf(strPrefix) + QString("%1").arg(nNumber, 4, 10, QChar('0'));
}

// The highest number of the prefix that the kept journals of runs and plan
// runs record: a sequence set back (by hand, a restored backup) never
// issues one of them again.
qint64 HighestRecorded(const QString& strPrefix)
{
    const QString strRuns = DataFolders::RunJournals();
    QStringList numbers;
    for (const KeptRun& run : JournalFolder(strRuns).Runs()) {
        for (const RunAudit::IssuedReport& report : run.m_audit.reports)
            numbers << report.strNumber;
    }
    for (const KeptPlanRun& plan : KeptPlanRun::All(PlanJournal::FolderIn(strRuns)))
        numbers << plan.m_strLastReportNumber;
    const QString strOurs = PrefixOf(strPrefix);
    qint64 nHighest = 0;
    for (const QString& strNumber : std::as_const(numbers)) {
        bool bNumber = false;
        // What follows the prefix must be a number as a whole: for the prefix "R-", "R-2026-0042"
        // leaves "2026-0042", which does not convert and is passed over.
        const qint64 nNumber = strNumber.startsWith(strOurs) ? strNumber.mid(strOurs.size()).toLongLong(&bNumber) : 0;
        if (bNumber)
            nHighest = std::max(nHighest, nNumber);
    }
    return nHighest;
}

QString NotKept()
{
    return QStringLiteral("the sequence of report numbers cannot be kept in %1").arg(ProgramSettings::FilePath());
}

// A number is a read and a write of the settings: another program taking
// one at the same moment must wait, or both would issue the same number.
std::unique_ptr<QLockFile> LockSequence(QString& strError)
{
    const QString strLock = ProgramSettings::FilePath() + QStringLiteral(".numbers.lock");
    QDir().mkpath(QFileInfo(strLock).path()); // a new profile has no folder yet
    auto pLock = std::make_unique<QLockFile>(strLock);
    if (pLock->tryLock(ReportNumbers::kLockWaitMs))
        return pLock;
    // Only a lock in other hands is worth a new try; any other error, such as a folder without
    // write permission, is told as a sequence that cannot be kept.
    strError = pLock->error() == QLockFile::LockFailedError
        ? QStringLiteral("the sequence of report numbers is held by another program: issue it again")
        : NotKept();
    return nullptr;
}

} // namespace

QString ReportNumbers::Issue(const QString& strPrefix, QString& strError)
{
    // Declared before pProfile and so destroyed after it: the lock outlasts the settings object.
    const std::unique_ptr<QLockFile> pLock = LockSequence(strError);
    if (!pLock)
        return {};
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    if (pProfile) {
        // With 41 in the settings and 57 in a journal, 58 is issued and kept.
        const qint64 nLast = std::max(pProfile->value(kLast, 0).toLongLong(), HighestRecorded(strPrefix));
        pProfile->setValue(kLast, nLast + 1);
        if (QString strNotWritten; ProgramSettings::Kept(*pProfile, strNotWritten))
            return NumberText(strPrefix, nLast + 1);
    }
    strError = NotKept();
    return {};
}

bool ReportNumbers::Withdraw(const QString& strPrefix, const QString& strNumber, QString& strError)
{
    QString strWhy;
    const std::unique_ptr<QLockFile> pLock = LockSequence(strWhy);
    const std::unique_ptr<QSettings> pProfile = pLock ? ProgramSettings::Open() : nullptr;
    if (pProfile) {
        const qint64 nLast = pProfile->value(kLast, 0).toLongLong();
        // Only the number taken last can go back. With the counter at 43, withdrawing 0042 changes
        // nothing and still counts as success, since lowering the counter would issue 43 twice.
        if (nLast <= 0 || NumberText(strPrefix, nLast) != strNumber)
            return true;
        pProfile->setValue(kLast, nLast - 1);
        if (ProgramSettings::Kept(*pProfile, strWhy))
            return true;
    }
    // Without the lock, strWhy already holds the reason from LockSequence.
    if (pLock)
        strWhy = NotKept();
    strError = QStringLiteral("The number %1 could not be given back to the sequence: %2.").arg(strNumber, strWhy);
    return false;
}

bool ReportNumbers::Identify(const QString& strPrefix, PdfReportInput& input, QString& strError)
{
    input.strNumber = Issue(strPrefix, strError);
    input.strProgram = QStringLiteral("KESTRIX %1").arg(QLatin1String(AppInfo::kVersion));
    return !input.strNumber.isEmpty();
}
