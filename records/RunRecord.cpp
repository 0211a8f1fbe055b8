#include "records/RunRecord.h"

#include "data/CKestrixDoc.h"
#include "data/CKsxWriter.h"
#include "records/CTestProperty.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"
#include "records/KeptRun.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

using namespace JournalRecords;

namespace {

// The setting as the program saves it, without its steps: the run's steps
// are made from it again.
QByteArray SettingBytes(const CSettingData& setting)
{
    CKestrixDoc settingOnly;
    settingOnly.m_Setting = setting;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CKsxWriter writer(buffer);
    settingOnly.Store(writer);
    writer.Flush();
    return buffer.data();
}

QJsonObject HeaderObject(const CTestProperty& header)
{
    QJsonObject object;
    for (const TestPropertyField& field : kTestPropertyFields)
        object.insert(QLatin1String(field.szKey), header.*field.pValue);
    return object;
}

QString ResultText(int nResult)
{
    return ChoiceText(kResultChoices, nResult);
}

QString TimeText(const QDateTime& time)
{
    return time.toString(Qt::ISODateWithMs);
}

QJsonObject StepRecord(const QString& strEvent, int nIndex)
{
    return {{kEvent, strEvent}, {kStep, nIndex + 1}};
}

QJsonObject StepRecord(const QString& strEvent, int nIndex, const QDateTime& time)
{
    return {{kEvent, strEvent}, {kStep, nIndex + 1}, {kTime, TimeText(time)}};
}

struct TestEndRecord {
    QString strEvent;
    QString strOutcome;
};

TestEndRecord RecordOf(RunRecord::TestEnd nHow)
{
    switch (nHow) {
    case RunRecord::TestEnd::Completed:
        return {kTestCompleted, kHowCompleted};
    case RunRecord::TestEnd::Stopped:
        break;
    case RunRecord::TestEnd::InstrumentError:
        return {kInstrumentError, kHowInstrumentError};
    case RunRecord::TestEnd::CommunicationLost:
        return {kCommunicationLost, kHowCommunicationLost};
    case RunRecord::TestEnd::NotLoaded:
        return {kStepNotLoaded, kHowNotLoaded};
    }
    return {kTestStopped, kHowStopped};
}

} // namespace

RunRecord::RunRecord(CKestrixDoc& doc, CTestProperty& header, QObject* pParent)
    : QObject(pParent)
    , m_doc(doc)
    , m_header(header)
    , m_lastOutcome(kHowNotStarted.toStdString())
{
    m_header.m_timeTest = 0; // nothing of this run has started yet
}

RunRecord::~RunRecord() = default;

bool RunRecord::StartJournal(const QString& strFolder)
{
    m_pJournal = JournalWriter::Create(strFolder, QDateTime::currentDateTime(), StartRecords(), m_strError);
    return m_pJournal != nullptr;
}

// The start and the setting, twice: a damaged byte in one of them leaves the other.
QList<QJsonObject> RunRecord::StartRecords() const
{
    const QJsonObject start{{kEvent, kRunStarted},
                            {kFormatField, kFormat},
                            {kFile, m_doc.m_strFilePath},
                            {kSha256, QString::fromLatin1(m_doc.FileSha256().toHex())},
                            {kStepCount, qint64(m_doc.m_listExecData.size())},
                            {kHeader, HeaderObject(m_header)},
                            {kVersion, QCoreApplication::applicationVersion()},
                            {kPid, QCoreApplication::applicationPid()}};
    const QJsonObject setting{{kEvent, kSettingRecord},
                              {kSetting, QString::fromLatin1(SettingBytes(m_doc.m_Setting).toBase64())}};
    return {start, setting, start, setting};
}

QString RunRecord::NotStartedMessage() const
{
    return QStringLiteral("The run journal could not be started: %1").arg(m_strError);
}

QString RunRecord::Name() const
{
    if (!m_pJournal)
        return {};
    const QString strName = QFileInfo(m_pJournal->FilePath()).fileName();
    return strName.chopped(JournalWriter::kSuffix.size());
}

void RunRecord::Restore(const KeptRun& run)
{
    if (run.m_header.m_timeTest != 0)
        m_header.m_timeTest = run.m_header.m_timeTest;
    QJsonArray steps;
    for (int i = 0; i < run.m_nStepCount; ++i) {
        const KeptRun::Step step = run.m_steps.At(i);
        const auto notes = run.m_notes.constFind(i);
        if (step.nResult == RESULT_NONE && step.strComment.isEmpty() && !step.bDone && notes == run.m_notes.cend())
            continue;
        QJsonObject entry{{kStep, qint64(i + 1)}, {kResult, ResultText(step.nResult)}, {kComment, step.strComment}, {kDone, step.bDone}};
        if (notes != run.m_notes.cend()) {
            entry.insert(kExposure, notes->nExposureMs);
            entry.insert(kErrors, QJsonArray::fromStringList(notes->errors));
        }
        steps.append(entry);
    }
    m_notes = run.m_notes;
    QJsonObject record{{kEvent, kRestored}, {kFrom, run.Name()}, {kResume, run.m_nResumeStep + 1}, {kStepCount, steps}};
    if (m_header.m_timeTest != 0)
        record.insert(kFirstStart, QDateTime::fromSecsSinceEpoch(m_header.m_timeTest, Qt::UTC).toString(Qt::ISODate));
    Write(record);
    run.ApplyTo(m_doc);
    emit AllStepsChanged();
}

// Records carry the time their exposure is counted from, so the journal
// rebuilds the same figures.
void RunRecord::StepStarted(int nIndex)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_header.m_timeTest == 0)
        m_header.m_timeTest = now.toSecsSinceEpoch();
    m_nUnderWay = nIndex;
    m_bAnyStarted = m_bResultsExist = true;
    Write(StepRecord(kStepStarted, nIndex, now));
    m_notes[nIndex]; // a step run again adds to what it had
    m_exposedSince = now;
    m_doc.m_listExecData[size_t(nIndex)].m_nResult = RESULT_NONE;
    emit StepChanged(nIndex);
}

void RunRecord::Paused(int nIndex)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Write(StepRecord(kPaused, nIndex, now));
    StopExposure(now);
}

void RunRecord::Resumed(int nIndex)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Write(StepRecord(kResumed, nIndex, now));
    m_exposedSince = now;
}

void RunRecord::StopExposure(const QDateTime& now)
{
    if (m_nUnderWay >= 0 && m_exposedSince.isValid())
        m_notes[m_nUnderWay].nExposureMs += m_exposedSince.msecsTo(now);
    m_exposedSince = {};
}

void RunRecord::StepEnded(int nIndex, int nResult)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonObject record = StepRecord(kStepEnded, nIndex, now);
    record.insert(kResult, ResultText(nResult));
    Write(record);
    StopExposure(now);
    m_nUnderWay = -1;
    m_doc.m_listExecData[size_t(nIndex)].m_nResult = nResult;
    emit StepChanged(nIndex);
}

void RunRecord::TestEnded(int nIndex, TestEnd nHow, const QString& strText, bool bEutFailed)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const TestEndRecord end = RecordOf(nHow);
    m_lastOutcome = end.strOutcome.toStdString();
    QJsonObject record =
        nHow == TestEnd::Completed ? QJsonObject{{kEvent, end.strEvent}, {kTime, TimeText(now)}} : StepRecord(end.strEvent, nIndex, now);
    if (!strText.isEmpty())
        record.insert(kText, strText);
    if (bEutFailed) {
        record.insert(kResult, ResultText(RESULT_FAIL));
        record.insert(kComment, strText);
    }
    Write(record);
    StopExposure(now);
    m_nUnderWay = -1;
    if (nIndex < 0)
        return;
    if (!strText.isEmpty())
        m_notes[nIndex].errors << strText;
    if (bEutFailed) {
        CExecData& step = m_doc.m_listExecData[size_t(nIndex)];
        step.m_nResult = RESULT_FAIL;
        step.m_strComment = strText;
        emit StepChanged(nIndex);
    }
}

void RunRecord::LinkReturned(bool bStopped)
{
    Write({{kEvent, kLinkReturned}, {kStopped, bStopped}});
}

void RunRecord::Judge(int nIndex, int nResult, const QString& strComment)
{
    CExecData& step = m_doc.m_listExecData[size_t(nIndex)];
    CExecData judged = step;
    judged.m_nResult = nResult;
    judged.m_strComment = strComment;
    judged.CorrectFields();
    QJsonObject record = StepRecord(kJudged, nIndex);
    record.insert(kResult, ResultText(judged.m_nResult));
    record.insert(kComment, judged.m_strComment);
    Write(record);
    step = std::move(judged);
    m_bResultsExist = true;
    emit StepChanged(nIndex);
}

void RunRecord::JudgeAll(int nResult)
{
    Write({{kEvent, kAllJudged}, {kResult, ResultText(nResult)}});
    for (CExecData& step : m_doc.m_listExecData)
        step.m_nResult = nResult;
    emit AllStepsChanged();
}

void RunRecord::DeleteComments()
{
    Write({{kEvent, kCommentsDeleted}});
    for (CExecData& step : m_doc.m_listExecData)
        step.m_strComment.clear();
    emit AllStepsChanged();
}

void RunRecord::End(const QString& strCause)
{
    if (m_bEnded)
        return;
    Write({{kEvent, kRunEnded},
           {kHow, TestUnderWay() ? kHowStopped : QString::fromStdString(m_lastOutcome)},
           {kCause, strCause}});
    m_bEnded = true;
    StopExposure(QDateTime::currentDateTimeUtc());
    m_nUnderWay = -1;
}

void RunRecord::EndAtExit(const char* szCause)
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_pJournal)
        m_pJournal->AppendEndAtExit(TestUnderWay() ? "stopped" : m_lastOutcome.c_str(), szCause);
    m_nUnderWay = -1;
}

// A record lost makes the journal incomplete for good: it is marked so at
// once, which takes no room on the disk, and the failure is told once.
// Later records are still written where they can be.
void RunRecord::Write(QJsonObject record)
{
    if (!m_pJournal || m_bEnded || m_pJournal->Append(std::move(record)) || m_bIncomplete)
        return;
    m_bIncomplete = true;
    const QString strError = m_pJournal->ErrorString();
    const QString strMark = m_pJournal->MarkIncomplete()
        ? QString()
        : QStringLiteral("\nIt could not even be marked incomplete: it may be offered for restoring.");
    emit WriteFailed(QStringLiteral("The run journal %1 could not be written: %2.\n"
                                    "Its record of this run is incomplete; the test goes on, and what is not "
                                    "written is kept in memory only.%3")
                         .arg(QDir::toNativeSeparators(m_pJournal->FilePath()), strError, strMark));
}
