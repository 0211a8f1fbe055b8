/*
 * Rebuilds the state of a run by replaying its journal, one record to a line, in file order.
 * ReadFile decodes each line and passes it to Apply, which drops what comes before an accepted
 * start record or after the end record and lets the rest update the steps, the resume step and the
 * last outcome. MakeDocument then loads the setting stored in the journal and ApplyTo lays the
 * replayed results over it.
 */
#include "exec/JournalRun.h"

#include "data/CKestrixDoc.h"
#include "data/SafeFile.h"
#include "exec/JournalLine.h"
#include "exec/JournalRecords.h"
#include "exec/RunJournal.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <algorithm>

using namespace JournalRecords;

namespace {

int32_t ResultOf(const QJsonValue& value)
{
    const QString strText = value.toString();
    for (const ChoiceItem& choice : kResultChoices) {
        if (strText == QLatin1String(choice.text))
            return choice.value;
    }
    // Missing or unknown text gives 0, the same value a step gets when it is started.
    return 0;
}

QDateTime TimeOf(const QJsonObject& record, const QString& strKey)
{
    // A missing or malformed time gives an invalid QDateTime, not an error.
    return QDateTime::fromString(record.value(strKey).toString(), Qt::ISODateWithMs);
}

// Passes over the rest of a line too long to be a record.
void SkipLine(QFile& file)
{
    char c = 0;
    while (file.getChar(&c) && c != '\n') {
    }
}

} // namespace

JournalRun JournalRun::Read(const QString& strPath)
{
    return ReadFile(strPath, Reading::Whole);
}

JournalRun JournalRun::ReadStart(const QString& strPath)
{
    return ReadFile(strPath, Reading::StartOnly);
}

JournalRun JournalRun::ReadFile(const QString& strPath, Reading nReading)
{
    JournalRun run;
    run.m_strPath = strPath;
    run.m_bLive = RunJournal::IsLocked(strPath);
    QFile file;
    if (!SafeFile::OpenForReading(file, strPath, run.m_strError))
        return run;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(JournalLine::kMaxBytes + 2);
        if (!line.endsWith('\n')) {
            ++run.m_nSkipped; // cut short at the end, or too long
            // Without this the tail of an overlong line would be read as further lines and could
            // be taken for records.
            SkipLine(file);
            continue;
        }
        line.chop(1);
        if (line.isEmpty())
            continue;
        const std::optional<QJsonObject> record = JournalLine::Decode(line);
        // A damaged line costs only itself: it is counted and the replay goes on with the next
        // one.
        if (!record) {
            ++run.m_nSkipped;
            continue;
        }
        run.Apply(*record);
        // Checked after Apply, so a refused start record does not stop the search. A run read this
        // way holds no step results and no ending.
        if (nReading == Reading::StartOnly && run.IsRun())
            break;
    }
    if (file.error() != QFileDevice::NoError)
        run.m_strError = file.errorString();
    return run;
}

QString JournalRun::Name() const
{
    const QString strName = QFileInfo(m_strPath).fileName();
    return strName.endsWith(RunJournal::kSuffix) ? strName.chopped(RunJournal::kSuffix.size()) : strName;
}

bool JournalRun::Ran(const QString& strFile, const QByteArray& fileSha256) const
{
    // An empty hash matches nothing, so two unknown hashes are not taken for the same file.
    return IsRun() && !fileSha256.isEmpty() && m_fileSha256 == fileSha256 && m_strSettingFile == strFile;
}

int JournalRun::StepsDone() const
{
    return int(std::count_if(m_steps.begin(), m_steps.end(), [](const Step& step) { return step.bDone; }));
}

QString JournalRun::Outcome() const
{
    // The first case that holds wins: a journal still locked says "running" even if its end record
    // is already there.
    if (!IsRun())
        return QStringLiteral("not a run journal");
    if (m_bLive)
        return QStringLiteral("running");
    if (!m_bEnded)
        return QStringLiteral("unfinished");
    if (m_strCause.isEmpty() || m_strCause == kCauseClosed)
        return m_strHow;
    return QStringLiteral("%1 (%2)").arg(m_strHow, m_strCause);
}

void JournalRun::ApplyTo(CKestrixDoc& doc) const
{
    // Steps are matched by index. With 10 steps in the document and 8 in the journal, the last two
    // keep their own result and comment.
    const size_t nCount = std::min(doc.m_listExecData.size(), m_steps.size());
    for (size_t i = 0; i < nCount; ++i) {
        doc.m_listExecData[i].m_nResult = m_steps[i].nResult;
        doc.m_listExecData[i].m_strComment = m_steps[i].strComment;
    }
    doc.m_nCurrentStep = m_nResumeStep;
}

std::optional<CKestrixDoc> JournalRun::MakeDocument(QString& strError) const
{
    // QBuffer needs a byte array it may modify, and this method is const, hence the copy.
    QByteArray bytes = m_settingBytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CKestrixDoc doc;
    const CDocFileResult loaded = doc.LoadFile(buffer, 0);
    const bool bRead = loaded.Ok() || loaded.m_nCode == CDocFileResult::DOC_OTHER_MACHINE;
    // The order matters: the step list is made only from a setting that was read, and its length
    // is compared only once it is made. A different length would put results on the wrong steps.
    if (!IsRun() || !bRead || !doc.MakeExecList() || doc.m_listExecData.size() != size_t(m_nStepCount)) {
        strError = QStringLiteral("The journal %1 holds no readable setting.").arg(Name());
        return std::nullopt;
    }
    doc.m_strFilePath = m_strSettingFile;
    ApplyTo(doc);
    return doc;
}

// ---- replaying the records ----

void JournalRun::Apply(const QJsonObject& record)
{
    const QString strEvent = record.value(kEvent).toString();
    if (strEvent == kRunStarted) {
        if (!IsRun())
            OnRunStarted(record);
        return;
    }
    if (!IsRun() || m_bEnded)
        return;
    if (record.contains(kStep)) {
        // The journal counts steps from 1: step 3 becomes index 2. A value that is not a number
        // reads as 0, becomes -1 and is dropped.
        const int nIndex = record.value(kStep).toInt() - 1;
        if (nIndex >= 0 && nIndex < m_nStepCount)
            OnStep(strEvent, nIndex, record);
    } else if (strEvent == kRestored) {
        OnRestored(record);
    } else if (strEvent == kAllJudged) {
        // Sets the result of every step alike; comments and bDone stay as they are.
        for (Step& step : m_steps)
            step.nResult = ResultOf(record.value(kResult));
    } else if (strEvent == kCommentsDeleted) {
        for (Step& step : m_steps)
            step.strComment.clear();
    } else if (strEvent == kTestCompleted) {
        OnTestEnded(kHowCompleted);
        m_nResumeStep = 0;
    } else if (strEvent == kRunEnded) {
        m_bEnded = true;
        m_bTestUnderWay = false;
        m_strHow = record.value(kHow).toString();
        m_strCause = record.value(kCause).toString();
    }
}

void JournalRun::OnRunStarted(const QJsonObject& record)
{
    // A missing count reads as -1. Checking the range before anything is stored keeps a bad record
    // from causing a huge allocation and leaves the run untouched.
    const qint64 nCount = record.value(kStepCount).toInteger(-1);
    if (nCount < 0 || nCount > CSettingData::kMaxExecSteps)
        return;
    m_nStepCount = int(nCount);
    m_steps.resize(size_t(nCount));
    m_strSettingFile = record.value(kFile).toString();
    m_fileSha256 = QByteArray::fromHex(record.value(kSha256).toString().toLatin1());
    m_settingBytes = QByteArray::fromBase64(record.value(kSetting).toString().toLatin1());
    const QJsonObject header = record.value(kHeader).toObject();
    for (const TestPropertyField& field : kTestPropertyFields)
        m_header.*field.pValue = header.value(QLatin1String(field.szKey)).toString();
    m_started = TimeOf(record, kTime);
    m_strLastOutcome = kHowNotStarted;
}

void JournalRun::OnRestored(const QJsonObject& record)
{
    const QDateTime firstStart = TimeOf(record, kFirstStart);
    if (firstStart.isValid())
        m_header.m_timeTest = firstStart.toSecsSinceEpoch();
    const int nResume = record.value(kResume).toInt() - 1;
    if (nResume >= 0 && nResume < m_nStepCount)
        m_nResumeStep = nResume;
    // This key holds a number in the start record but an array here, with an object for each
    // restored step. Steps it does not list keep their state.
    for (const QJsonValue& value : record.value(kStepCount).toArray()) {
        const QJsonObject entry = value.toObject();
        const int nIndex = entry.value(kStep).toInt() - 1;
        if (nIndex < 0 || nIndex >= m_nStepCount)
            continue;
        Step& step = m_steps[size_t(nIndex)];
        step.nResult = ResultOf(entry.value(kResult));
        step.strComment = entry.value(kComment).toString();
        step.bDone = entry.value(kDone).toBool();
    }
}

void JournalRun::OnStep(const QString& strEvent, int nIndex, const QJsonObject& record)
{
    Step& step = m_steps[size_t(nIndex)];
    if (strEvent == kStepStarted) {
        // Starting a step again clears its result but not bDone, so StepsDone still counts a step
        // done earlier.
        step.nResult = 0;
        m_nResumeStep = nIndex;
        m_bTestUnderWay = true;
        // Only the first start sets the test time; later steps and a restored time leave it alone.
        if (m_header.m_timeTest == 0)
            m_header.m_timeTest = TimeOf(record, kTime).toSecsSinceEpoch();
    } else if (strEvent == kStepEnded) {
        step.nResult = ResultOf(record.value(kResult));
        step.bDone = true;
        // With 5 steps, the end of index 1 resumes at 2 and the end of index 4 goes back to 0.
        m_nResumeStep = nIndex + 1 < m_nStepCount ? nIndex + 1 : 0;
    } else if (strEvent == kJudged) {
        step.nResult = ResultOf(record.value(kResult));
        step.strComment = record.value(kComment).toString();
    } else if (strEvent == kTestStopped) {
        // The resume step stays at the step last started, so a test cut short resumes with that
        // step, not the one after it.
        OnTestEnded(kHowStopped);
    } else if (strEvent == kInstrumentError) {
        OnTestEnded(kHowInstrumentError);
    } else if (strEvent == kCommunicationLost) {
        OnTestEnded(kHowCommunicationLost);
    }
}

void JournalRun::OnTestEnded(const QString& strHow)
{
    // Ends the test, not the run: m_bEnded stays unset, so later records still count.
    m_bTestUnderWay = false;
    m_strLastOutcome = strHow;
}
