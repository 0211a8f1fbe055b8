/*
 * Turns the events of a run into JSON records, all of which pass through Write to the journal. The
 * constructor writes the opening record, Follow connects the sequencer's signals, and End writes
 * the closing one, after which Write drops whatever comes. Results and comments are read from the
 * document when an event arrives, so they must be stored there first. m_bTestUnderWay and
 * m_strLastOutcome carry the state from which End tells how the run ended.
 */
#include "run/JournalRecorder.h"

#include "data/CKestrixDoc.h"
#include "data/CKsxWriter.h"
#include "records/CTestProperty.h"
#include "records/JournalRecords.h"
#include "records/KeptRun.h"
#include "records/JournalWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>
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
    // The buffer is read right after this, so the writer must have handed over everything it
    // holds.
    writer.Flush();
    return buffer.data();
}

// Walks the field table through its member pointers, so a field added to the table reaches the
// journal with no change here.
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

// Steps count from 0 in the program and from 1 in the journal: index 0 is written as step 1.
QJsonObject StepRecord(const QString& strEvent, int nIndex)
{
    return {{kEvent, strEvent}, {kStep, nIndex + 1}};
}

} // namespace

// Keeps references to doc and header, so both must outlive the recorder; the header is also
// written to, here and at the first start.
JournalRecorder::JournalRecorder(const QString& strFolder, const CKestrixDoc& doc, CTestProperty& header,
                                 QObject* pParent)
    : QObject(pParent)
    , m_doc(doc)
    , m_header(header)
    , m_pJournal(JournalWriter::Create(strFolder, QDateTime::currentDateTime(), m_strError))
    , m_strLastOutcome(kHowNotStarted)
{
    m_header.m_timeTest = 0; // nothing of this run has started yet
    // JSON holds text, not raw bytes, so the hash goes in as hex and the setting as base64.
    Write({{kEvent, kRunStarted},
           {kFile, doc.m_strFilePath},
           {kSha256, QString::fromLatin1(doc.FileSha256().toHex())},
           {kStepCount, qint64(doc.m_listExecData.size())},
           {kHeader, HeaderObject(header)},
           {kVersion, QCoreApplication::applicationVersion()},
           {kSetting, QString::fromLatin1(SettingBytes(doc.m_Setting).toBase64())}});
}

JournalRecorder::~JournalRecorder() = default;

QString JournalRecorder::NotStartedMessage() const
{
    return QStringLiteral("The run journal could not be started: %1\nThe test goes on without one.").arg(m_strError);
}

QString JournalRecorder::Name() const
{
    if (!m_pJournal)
        return {};
    const QString strName = QFileInfo(m_pJournal->FilePath()).fileName();
    // Cuts by length without looking at the characters, so the file name must end in the suffix.
    return strName.chopped(JournalWriter::kSuffix.size());
}

// Call it once for a sequencer: a second call would connect the signals again and write every
// record twice.
void JournalRecorder::Follow(const CRunSequencer& sequencer)
{
    connect(&sequencer, &CRunSequencer::StepStarted, this, &JournalRecorder::OnStepStarted);
    connect(&sequencer, &CRunSequencer::StepEnded, this, &JournalRecorder::OnStepEnded);
    connect(&sequencer, &CRunSequencer::RunEnded, this, &JournalRecorder::OnRunEnded);
}

void JournalRecorder::Restored(const KeptRun& run)
{
    // Taking over the earlier start keeps OnStepStarted from stamping a new one, as it stamps only
    // a zero time.
    if (run.m_header.m_timeTest != 0)
        m_header.m_timeTest = run.m_header.m_timeTest;
    QJsonArray steps;
    for (size_t i = 0; i < run.m_steps.size(); ++i) {
        const KeptRun::Step& step = run.m_steps[i];
        // Steps with no result, no comment and no done mark are left out. The others carry their
        // own number, so if only the third was judged, the list has one entry, with step 3.
        if (step.nResult == 0 && step.strComment.isEmpty() && !step.bDone)
            continue;
        steps.append(QJsonObject{{kStep, qint64(i + 1)},
                                 {kResult, ResultText(step.nResult)},
                                 {kComment, step.strComment},
                                 {kDone, step.bDone}});
    }
    QJsonObject record{{kEvent, kRestored}, {kFrom, run.Name()}, {kResume, run.m_nResumeStep + 1}, {kStepCount, steps}};
    // Written in UTC, so the time reads the same in any time zone.
    if (m_header.m_timeTest != 0)
        record.insert(kFirstStart, QDateTime::fromSecsSinceEpoch(m_header.m_timeTest, Qt::UTC).toString(Qt::ISODate));
    Write(record);
}

// Called after the judgement is in the document, as the record is made from what the step holds
// now; nIndex must be one of its steps.
void JournalRecorder::Judged(int nIndex)
{
    const CExecData& step = m_doc.m_listExecData[size_t(nIndex)];
    QJsonObject record = StepRecord(kJudged, nIndex);
    record.insert(kResult, ResultText(step.m_nResult));
    record.insert(kComment, step.m_strComment);
    Write(record);
}

void JournalRecorder::AllJudged(int nResult)
{
    Write({{kEvent, kAllJudged}, {kResult, ResultText(nResult)}});
}

void JournalRecorder::CommentsDeleted()
{
    Write({{kEvent, kCommentsDeleted}});
}

void JournalRecorder::End(const QString& strCause)
{
    // The first cause stands; a later call changes nothing.
    if (m_bEnded)
        return;
    // Written before m_bEnded is set, or Write would drop it. Ending during a test gives
    // kHowStopped, after a completed test kHowCompleted, and before any test kHowNotStarted.
    Write({{kEvent, kRunEnded}, {kHow, m_bTestUnderWay ? kHowStopped : m_strLastOutcome}, {kCause, strCause}});
    m_bEnded = true;
    m_bTestUnderWay = false;
}

void JournalRecorder::OnStepStarted(int nIndex)
{
    if (m_header.m_timeTest == 0)
        m_header.m_timeTest = QDateTime::currentSecsSinceEpoch();
    m_bTestUnderWay = true;
    Write(StepRecord(kStepStarted, nIndex));
}

// Leaves m_bTestUnderWay set, since the test may go on to another step; OnRunEnded and End clear
// it.
void JournalRecorder::OnStepEnded(int nIndex)
{
    QJsonObject record = StepRecord(kStepEnded, nIndex);
    record.insert(kResult, ResultText(m_doc.m_listExecData[size_t(nIndex)].m_nResult));
    Write(record);
}

void JournalRecorder::OnRunEnded(CRunSequencer::RunEnd nHow, const QString& strText)
{
    // The signal brings no step index, so the document's current step at this moment is recorded.
    const int nIndex = m_doc.m_nCurrentStep;
    m_bTestUnderWay = false;
    // Each case keeps the outcome for End and records the end of this test only. The journal stays
    // open, so another test may follow in the same run.
    switch (nHow) {
    case CRunSequencer::RunEnd::Completed:
        m_strLastOutcome = kHowCompleted;
        Write({{kEvent, kTestCompleted}});
        return;
    case CRunSequencer::RunEnd::Stopped:
        m_strLastOutcome = kHowStopped;
        Write(StepRecord(kTestStopped, nIndex));
        return;
    case CRunSequencer::RunEnd::InstrumentError: {
        m_strLastOutcome = kHowInstrumentError;
        QJsonObject record = StepRecord(kInstrumentError, nIndex);
        record.insert(kText, strText);
        Write(record);
        return;
    }
    case CRunSequencer::RunEnd::CommunicationLost:
        m_strLastOutcome = kHowCommunicationLost;
        Write(StepRecord(kCommunicationLost, nIndex));
        return;
    }
}

void JournalRecorder::Write(QJsonObject record)
{
    // The order matters: Append runs only with a journal that has not ended, and it is still tried
    // after a failure was told, so later records can get through. The last test silences just the
    // repeated message.
    if (!m_pJournal || m_bEnded || m_pJournal->Append(std::move(record)) || m_bFailureTold)
        return;
    m_bFailureTold = true;
    emit WriteFailed(QStringLiteral("The run journal %1 could not be written: %2.\n"
                                    "The test goes on; what is not written is kept in memory only.")
                         .arg(QDir::toNativeSeparators(m_pJournal->FilePath()), m_pJournal->ErrorString()));
}
