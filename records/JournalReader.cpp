/*
 * Rebuilds a KeptRun by replaying a journal's records in file order. ReadFile opens the file,
 * tries its lock and starts ReadLines, which cuts the bytes into lines; OnLine checks and chains
 * them, and Apply passes the decoded records on by event. The handlers share m_run and depend on
 * the order of records: the start sets the step count that later indexes are checked against,
 * m_nUnderWay and m_exposedSince carry a step's timing from record to record, and m_eutSteps leads
 * from an observation's id to its step. A damaged line is counted and the replay goes on, except
 * after one that is too long.
 */
#include "records/JournalReader.h"

#include "data/CKestrixDoc.h"
#include "data/SafeFile.h"
#include "records/FileLock.h"
#include "records/JournalChain.h"
#include "records/JournalLine.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace JournalRecords;

namespace {

int32_t ResultOf(const QJsonValue& value)
{
    return ChoiceValue(kResultChoices, value.toString());
}

// A missing or unknown class reads as None, so callers that must tell "no class given" from None
// look for the key themselves.
PerformanceCriteria::Observed ObservedOf(const QJsonObject& record)
{
    return PerformanceCriteria::ObservedFromText(record.value(kClass).toString()).value_or(PerformanceCriteria::Observed::None);
}

// How a test ended, for the events that end one otherwise than completed; empty for any other event.
QString StepTestEnd(const QString& strEvent)
{
    // Apply uses this table for records that name no step; OnStep has its own branches for the
    // same four events, so a new event of this kind belongs in both.
    static const QHash<QString, QString> kHows = {{kTestStopped, kHowStopped},
                                                  {kInstrumentError, kHowInstrumentError},
                                                  {kCommunicationLost, kHowCommunicationLost},
                                                  {kStepNotLoaded, kHowNotLoaded}};
    return kHows.value(strEvent);
}

QDateTime TimeOf(const QJsonObject& record, const QString& strKey)
{
    // A missing or malformed time gives an invalid QDateTime.
    return QDateTime::fromString(record.value(strKey).toString(), Qt::ISODateWithMs);
}

// The fields of a setting record start so as it is written (keys come in
// name order, after the link): a list passes over it without taking it apart.
constexpr QByteArrayView kSettingRecordStart = R"("event":"setting",)";

// Both the first size of the read buffer and the room it keeps beyond the longest record.
constexpr qsizetype kReadBytes = 64 * 1024;

// Whether the start of a line may begin a record: a JSON object, which never holds a NUL byte.
bool CanBeRecord(QByteArrayView start)
{
    return start.startsWith('{') && !start.contains('\0');
}

// Closes the descriptor on every way out of ReadFile; a negative one, from a failed open, is left
// alone. A copy would close the same number twice.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// The reader keeps a reference, so the run must outlive it.
JournalReader::JournalReader(KeptRun& run, Reading nReading)
    : m_run(run)
    , m_nReading(nReading)
{
}

KeptRun JournalReader::Read(const QString& strPath)
{
    return ReadFile(strPath, Reading::Whole);
}

KeptRun JournalReader::ReadSummary(const QString& strPath)
{
    return ReadFile(strPath, Reading::Summary);
}

KeptRun JournalReader::ReadStart(const QString& strPath)
{
    return ReadFile(strPath, Reading::StartOnly);
}

// The file is looked at before it is opened, so a device is never opened;
// the lock is tried on the descriptor read.
KeptRun JournalReader::ReadFile(const QString& strPath, Reading nReading)
{
    KeptRun run;
    // Set before the open, so that a run that could not be read still tells which journal it is.
    run.m_strPath = strPath;
    const Descriptor file{SafeFile::OpenDescriptorForReading(strPath, run.m_strError)};
    if (file.fd < 0) {
        // The journal is named wherever its error is told.
        const QString strNamed = QDir::toNativeSeparators(strPath) + QStringLiteral(": ");
        // "/a/b: No such file" becomes "No such file", so the path is not told twice.
        if (run.m_strError.startsWith(strNamed))
            run.m_strError.remove(0, strNamed.size());
        return run;
    }
    struct stat st {};
    // The mark is a file beside the journal whose mere presence counts; with lstat, even a
    // dangling link is enough.
    run.m_bIncomplete = ::lstat(QFile::encodeName(JournalWriter::IncompleteMarkPath(strPath)).constData(), &st) == 0;
    const bool bLocked = FileLock::IsHeldElsewhere(file.fd);
    if (bLocked)
        run.m_nHolderPid = FileLock::Holder(file.fd);
    JournalReader reader(run, nReading);
    // The return value is not needed: a read error stands in m_strError, and the records replayed
    // before it stay in the run. The line after this needs the writer's process id, which comes
    // from the start record, so it cannot move up.
    reader.ReadLines(file.fd);
    // Held by its writer, or by someone the system does not name: it goes on.
    run.m_bLive = bLocked && (run.m_nHolderPid == 0 || run.m_nWriterPid == 0 || run.m_nHolderPid == run.m_nWriterPid);
    return run;
}

// A line that cannot be a record is not kept while it is passed over, so a
// tail of zeros costs reading it and no memory.
bool JournalReader::ReadLines(int fd)
{
    QByteArray buffer(kReadBytes, Qt::Uninitialized);
    qsizetype nStart = 0;   // of the line being read
    qsizetype nScanned = 0; // bytes from nStart known to hold no line feed
    qsizetype nEnd = 0;     // of the bytes read
    qint64 nPassed = 0;     // bytes of the line before nStart: it is no record
    for (;;) {
        const char* pStart = buffer.constData() + nStart;
        // The search resumes after the bytes already looked at, so a long line that arrives over
        // many reads is not searched from its beginning each time.
        if (const void* pFeed = std::memchr(pStart + nScanned, '\n', size_t(nEnd - nStart - nScanned))) {
            const qsizetype nLine = static_cast<const char*>(pFeed) - pStart;
            // The front of this line was dropped earlier, so what is left in the buffer must not
            // be taken for a whole line.
            if (nPassed > 0)
                OnDamagedLine();
            else if (!OnLine(QByteArrayView(pStart, nLine)))
                return true;
            nStart += nLine + 1;
            nScanned = 0;
            nPassed = 0;
            continue;
        }
        nScanned = nEnd - nStart;
        // Once a line is known to be no record, only its length is kept. The buffer is emptied,
        // and nPassed above zero makes the pieces that follow go the same way until a line feed
        // turns up.
        if (nPassed > 0 || (nScanned > 0 && !CanBeRecord(QByteArrayView(pStart, nScanned)))) {
            nPassed += nScanned;
            nStart = nEnd = nScanned = 0;
        }
        if (nPassed + nScanned > JournalLine::kMaxBytes) {
            OnDamagedLine(); // too long to be a record: the rest is not ours
            return true;
        }
        // The unfinished line moves to the front of the buffer, so that the space of the lines
        // already handled is used again.
        if (nStart > 0) {
            std::memmove(buffer.data(), pStart, size_t(nScanned));
            nStart = 0;
            nEnd = nScanned;
        }
        // The buffer doubles from 64 KiB up to 64 MiB and then gains a last 64 KiB. As a longer
        // line has already ended the reading above, there is always room here; a read of zero
        // bytes would look like the end of the file.
        if (nEnd == buffer.size())
            buffer.resize(std::min(2 * buffer.size(), JournalLine::kMaxBytes + kReadBytes));
        const ssize_t nRead = ::read(fd, buffer.data() + nEnd, size_t(buffer.size() - nEnd));
        // A signal interrupted the read before any byte came; the loop finds nothing new to search
        // and reads again.
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0) {
            m_run.m_strError = SafeFile::SystemError(errno);
            return false;
        }
        if (nRead == 0) {
            if (nEnd > 0 || nPassed > 0)
                OnDamagedLine(); // a record cut short at the end
            return true;
        }
        nEnd += nRead;
    }
}

void JournalReader::OnDamagedLine()
{
    ++m_run.m_nSkipped;
    m_run.m_chain.OnDamaged(++m_nLine);
}

bool JournalReader::OnLine(QByteArrayView line)
{
    // An empty line is counted, so that line numbers stay right, but it is neither damage nor a
    // link of the chain.
    if (line.isEmpty()) {
        ++m_nLine;
        return true;
    }
    const QByteArrayView json = JournalLine::JsonOf(line);
    // A list needs no setting, so its record is checked and chained but not parsed. It must still
    // reach the chain, because the next record is linked to it.
    if (m_nReading != Reading::Whole && JournalChain::FieldsOf(json).startsWith(kSettingRecordStart)) {
        if (!JournalLine::Checks(line))
            OnDamagedLine();
        else
            m_run.m_chain.OnRecord(++m_nLine, json, kSettingRecord);
        return true;
    }
    const std::optional<QJsonObject> record = JournalLine::Decode(line);
    if (!record) {
        OnDamagedLine();
        return true;
    }
    const QString strEvent = record->value(kEvent).toString();
    // The chain is given the bytes as they stand in the file, not the parsed record written out
    // again.
    m_run.m_chain.OnRecord(++m_nLine, json, strEvent, record->value(kRun).toString(),
                           JournalChain::NamedSeal(strEvent, *record), record->value(kPassesOver).toBool());
    Apply(*record);
    // A reading of the start goes on until a start record has been accepted, so damaged lines
    // before it do not end it.
    return m_nReading != Reading::StartOnly || !m_run.IsRun();
}

// ---- replaying the records ----

void JournalReader::Apply(const QJsonObject& record)
{
    const QString strEvent = record.value(kEvent).toString();
    if (strEvent == kRunStarted) {
        // The first accepted start counts; a later one cannot reset the steps already replayed.
        if (!m_run.IsRun())
            OnRunStarted(record);
        return;
    }
    if (strEvent == kSettingRecord) {
        // This stands before the IsRun test below, so a setting is kept wherever it comes. The
        // first one that is not empty wins.
        if (m_run.m_settingBytes.isEmpty())
            m_run.m_settingBytes = QByteArray::fromBase64(record.value(kSetting).toString().toLatin1());
        return;
    }
    if (!m_run.IsRun())
        return;
    // Amendments, approvals and issued reports are taken even after the run's end, the other audit
    // events only before it.
    if (strEvent == kAmended || strEvent == kApproved || strEvent == kReportIssued
        || (RunAudit::IsAuditEvent(strEvent) && !m_run.m_bEnded)) {
        m_run.m_audit.Read(strEvent, record);
        if (strEvent == kAmended)
            ApplyAmended(record);
        return;
    }
    // Judgements may follow the run's end; nothing else of the run does.
    const bool bJudgement = strEvent == kJudged || strEvent == kObserved || strEvent == kAllJudged
                            || strEvent == kCommentsDeleted || strEvent == kCriterion;
    if (m_run.m_bEnded && !bJudgement)
        return;
    if (strEvent == kCriterion) {
        // The new criterion must be in place before later records are judged by it; the changes it
        // made to earlier steps come in the same record.
        ReadCriterion(record);
        ApplyRejudged(record.value(kChanges).toArray());
    } else if (strEvent.startsWith(QLatin1String("eut-"))) {
        OnEut(strEvent, record);
    } else if (record.contains(kStep)) {
        // Journals count steps from 1, the code from 0: step 3 is index 2. A value that is no
        // number reads as 0, becomes -1 and is refused by the range test.
        const int nIndex = record.value(kStep).toInt() - 1;
        if (nIndex >= 0 && nIndex < m_run.m_nStepCount)
            OnStep(strEvent, nIndex, record);
    } else if (strEvent == kRestored) {
        OnRestored(record);
    } else if (strEvent == kAllJudged) {
        OnAllJudged(record);
    } else if (strEvent == kCommentsDeleted) {
        m_run.m_steps.DeleteComments();
    } else if (strEvent == kTestCompleted) {
        OnTestEnded(kHowCompleted, record);
        // After a completed test the next one begins at the first step again.
        m_run.m_nResumeStep = 0;
    } else if (const QString strHow = StepTestEnd(strEvent); !strHow.isEmpty()) {
        OnTestEnded(strHow, record); // between two steps
    } else if (strEvent == kRunEnded) {
        // If the run ended in the middle of a step, its time up to here still counts.
        StopExposure(record);
        m_run.m_bEnded = true;
        m_run.m_bTestUnderWay = false;
        m_run.m_strHow = record.value(kHow).toString();
        m_run.m_strCause = record.value(kCause).toString();
    }
}

// An amendment carries the record of the change it makes.
void JournalReader::ApplyAmended(QJsonObject record)
{
    const QString strOf = record.value(kOf).toString();
    // Only these five events can be amended. As none of them is an amendment itself, the call of
    // Apply below goes one level deep and no further.
    if (strOf != kJudged && strOf != kObserved && strOf != kAllJudged && strOf != kCommentsDeleted && strOf != kCriterion)
        return;
    record.insert(kEvent, strOf);
    Apply(record);
}

void JournalReader::OnRunStarted(const QJsonObject& record)
{
    // A missing count reads as -1 and is refused like one beyond the limit. Every later index and
    // the loop in OnAllJudged are bounded by this number, so it is checked before anything is
    // stored.
    const qint64 nCount = record.value(kStepCount).toInteger(-1);
    if (nCount < 0 || nCount > CSettingData::kMaxExecSteps)
        return;
    m_run.m_nStepCount = int(nCount);
    m_run.m_strSettingFile = record.value(kFile).toString();
    m_run.m_fileSha256 = QByteArray::fromHex(record.value(kSha256).toString().toLatin1());
    m_run.m_nWriterPid = record.value(kPid).toInteger();
    // Journals of the first layout hold the setting in their start.
    if (m_nReading == Reading::Whole && record.contains(kSetting))
        m_run.m_settingBytes = QByteArray::fromBase64(record.value(kSetting).toString().toLatin1());
    const QJsonObject header = record.value(kHeader).toObject();
    for (const TestPropertyField& field : kTestPropertyFields)
        m_run.m_header.*field.pValue = header.value(QLatin1String(field.szKey)).toString();
    m_run.m_started = TimeOf(record, kTime);
    m_run.m_strLastOutcome = kHowNotStarted;
    ReadCriterion(record);
}

void JournalReader::OnRestored(const QJsonObject& record)
{
    ReadCriterion(record);
    m_run.m_strRestoredFrom = record.value(kFrom).toString();
    const QDateTime firstStart = TimeOf(record, kFirstStart);
    // Set here, the time of the first start survives, because OnStep fills it in only while it is
    // 0.
    if (firstStart.isValid())
        m_run.m_header.m_timeTest = firstStart.toSecsSinceEpoch();
    const int nResume = record.value(kResume).toInt() - 1;
    if (nResume >= 0 && nResume < m_run.m_nStepCount)
        m_run.m_nResumeStep = nResume;
    // In this record the key holds an array with an entry for each step, where the start record
    // has a number.
    for (const QJsonValue& value : record.value(kStepCount).toArray()) {
        const QJsonObject entry = value.toObject();
        const int nIndex = entry.value(kStep).toInt() - 1;
        if (nIndex < 0 || nIndex >= m_run.m_nStepCount)
            continue;
        KeptRun::Step& step = m_run.m_steps.Edit(nIndex);
        step.nResult = ResultOf(entry.value(kResult));
        step.strComment = entry.value(kComment).toString();
        step.bDone = entry.value(kDone).toBool();
        // A step with an exposure has run even if it was not done, so it counts as ended too.
        if (step.bDone || entry.contains(kExposure))
            m_run.m_endedSteps.insert(nIndex);
        if (!entry.contains(kExposure))
            continue;
        m_run.m_notes[nIndex] = StepNotes::ReadFrom(entry);
        // Later records name an observation by its id alone, so the restored ones must be entered
        // here to be found by OnEut.
        for (const EutObservation& observation : m_run.m_notes[nIndex].eut)
            m_eutSteps.insert(observation.nId, nIndex);
    }
}

void JournalReader::OnStep(const QString& strEvent, int nIndex, const QJsonObject& record)
{
    KeptRun::Step& step = m_run.m_steps.Edit(nIndex);
    if (strEvent == kStepStarted) {
        step.nResult = 0;
        // Until the step ends, a restore would begin with this same step.
        m_run.m_nResumeStep = nIndex;
        m_run.m_bTestUnderWay = true;
        if (m_run.m_header.m_timeTest == 0)
            m_run.m_header.m_timeTest = TimeOf(record, kTime).toSecsSinceEpoch();
        m_run.m_notes[nIndex]; // a step run again adds to what it had
        m_nUnderWay = nIndex;
        m_exposedSince = TimeOf(record, kTime);
    } else if (strEvent == kPaused) {
        // A pause ends one stretch of exposure and kResumed begins the next; StopExposure adds
        // them up.
        StopExposure(record);
    } else if (strEvent == kResumed) {
        m_exposedSince = TimeOf(record, kTime);
    } else if (strEvent == kStepEnded) {
        StopExposure(record);
        KeepTestEnd(record);
        if (record.contains(kClass)) {
            // Only the three suggested fields are copied. Assigning the whole of what was read
            // would wipe the exposure just added, the errors and the observations.
            StepNotes& notes = m_run.m_notes[nIndex];
            const StepNotes suggested = StepNotes::ReadFrom(record);
            notes.nObserved = suggested.nObserved;
            notes.strEffect = suggested.strEffect;
            notes.effectSeconds = suggested.effectSeconds;
        }
        step.nResult = ResultOf(record.value(kResult));
        step.bDone = true;
        m_run.m_endedSteps.insert(nIndex);
        // Of five steps, index 2 leads on to 3, while the last, index 4, leads back to 0.
        m_run.m_nResumeStep = nIndex + 1 < m_run.m_nStepCount ? nIndex + 1 : 0;
    } else if (strEvent == kJudged) {
        step.nResult = ResultOf(record.value(kResult));
        step.strComment = record.value(kComment).toString();
        // The operator [] would create notes, so a plain judgement of a step without any leaves it
        // without. Where notes exist, a judgement with no reason clears the earlier one.
        if (m_run.m_notes.contains(nIndex) || record.contains(kReason))
            m_run.m_notes[nIndex].strOverride = record.value(kReason).toString();
    } else if (strEvent == kObserved) {
        OnObserved(step, m_run.m_notes[nIndex], record);
    } else if (strEvent == kTestStopped) {
        OnTestEnded(kHowStopped, record);
        // The step has ended but is not marked done, and the resume step still points to it.
        m_run.m_endedSteps.insert(nIndex);
    } else if (strEvent == kInstrumentError) {
        OnTestEnded(kHowInstrumentError, record);
        m_run.m_endedSteps.insert(nIndex);
        if (const QString strText = record.value(kText).toString(); !strText.isEmpty())
            m_run.m_notes[nIndex].errors << strText;
        if (record.contains(kResult)) { // the EUT's fail input judged it
            step.nResult = ResultOf(record.value(kResult));
            step.strComment = record.value(kComment).toString();
        }
    } else if (strEvent == kCommunicationLost) {
        OnTestEnded(kHowCommunicationLost, record);
        m_run.m_endedSteps.insert(nIndex);
    } else if (strEvent == kStepNotLoaded) {
        // Unlike the branches above, this one does not enter the step among those that ended.
        OnTestEnded(kHowNotLoaded, record);
    }
}

void JournalReader::OnTestEnded(const QString& strHow, const QJsonObject& record)
{
    // StopExposure comes first and works on the step under way, so the last stretch is counted
    // whether or not the record names a step.
    StopExposure(record);
    KeepTestEnd(record);
    m_run.m_bTestUnderWay = false;
    m_run.m_strLastOutcome = strHow;
}

void JournalReader::OnEut(const QString& strEvent, const QJsonObject& record)
{
    if (strEvent == kEutOpened) {
        const EutObservation observation = EutObservation::FromJson(record);
        // The step comes from the journal, so it is checked before it is used as a key.
        if (observation.nStep < 0 || observation.nStep >= m_run.m_nStepCount)
            return;
        m_run.m_notes[observation.nStep].eut.push_back(observation);
        m_eutSteps.insert(observation.nId, observation.nStep);
        return;
    }
    const int nId = record.value(kId).toInt();
    const auto step = m_eutSteps.constFind(nId);
    // An id whose opening was damaged or refused is unknown here, and what follows about it is
    // passed over.
    if (step == m_eutSteps.cend())
        return;
    for (EutObservation& observation : m_run.m_notes[*step].eut) {
        if (observation.nId != nId)
            continue;
        if (strEvent == kEutDescribed)
            observation.strText = record.value(kText).toString();
        else if (strEvent == kEutClosed)
            observation.durationSeconds = record.value(kDuration).toDouble();
        else if (strEvent == kEutReset)
            observation.bReset = true;
    }
}

// A criterion changed after steps were judged carries their new classes and results.
void JournalReader::ApplyRejudged(const QJsonArray& changes)
{
    for (const QJsonValue& value : changes) {
        const QJsonObject change = value.toObject();
        const int nIndex = change.value(kStep).toInt() - 1;
        if (nIndex < 0 || nIndex >= m_run.m_nStepCount)
            continue;
        StepNotes& notes = m_run.m_notes[nIndex];
        // The reason given for an override belonged to the old judgement, so it goes with either
        // kind of change.
        notes.strOverride.clear();
        // The new class stands under kNew, so it is wrapped under kClass for ObservedOf to read.
        // Any other field is taken as a result.
        if (change.value(kField) == kClass)
            notes.nObserved = ObservedOf(QJsonObject{{kClass, change.value(kNew)}});
        else
            m_run.m_steps.Edit(nIndex).nResult = ResultOf(change.value(kNew));
    }
}

void JournalReader::ReadCriterion(const QJsonObject& record)
{
    m_run.m_criterion = PerformanceCriteria::CriterionFromText(record.value(kCriterion).toString())
                            .value_or(PerformanceCriteria::Criterion::None);
}

void JournalReader::OnObserved(KeptRun::Step& step, StepNotes& notes, const QJsonObject& record)
{
    const StepNotes observed = StepNotes::ReadFrom(record);
    notes.nObserved = observed.nObserved;
    notes.strEffect = observed.strEffect;
    notes.effectSeconds = observed.effectSeconds;
    // A new observation replaces the judgement that an earlier override was about. The result
    // changes only if the record carries one.
    notes.strOverride.clear();
    if (record.contains(kResult))
        step.nResult = ResultOf(record.value(kResult));
}

void JournalReader::OnAllJudged(const QJsonObject& record)
{
    const bool bObserved = record.contains(kClass);
    const PerformanceCriteria::Observed nObserved = ObservedOf(record);
    const int nRule = PerformanceCriteria::Decide(m_run.m_criterion, nObserved);
    // The rule decides by the criterion replayed so far, which is why the order of records
    // matters. Only when it gives no result does the one in the record count.
    m_run.m_steps.JudgeAll(nRule != RESULT_NONE ? nRule : ResultOf(record.value(kResult)));
    // Without a class in the record the loop does not run, and the steps keep the classes and
    // reasons they had.
    for (int i = 0; bObserved && i < m_run.m_nStepCount; ++i) {
        StepNotes& notes = m_run.m_notes[i];
        notes.nObserved = nObserved;
        notes.strOverride.clear();
    }
}

// The burst's time as the steady clock measured it; older journals have
// only the wall clock's times.
void JournalReader::StopExposure(const QJsonObject& record)
{
    const QDateTime time = TimeOf(record, kTime);
    // Each value is one stretch and is added: 1200 ms at a pause and 800 ms at the end make 2000.
    // Negative values count as 0, as does a wall clock that was set back.
    if (m_nUnderWay >= 0 && record.value(kBurstMs).isDouble())
        m_run.m_notes[m_nUnderWay].nExposureMs += std::max<qint64>(record.value(kBurstMs).toInteger(), 0);
    else if (m_nUnderWay >= 0 && m_exposedSince.isValid() && time.isValid())
        m_run.m_notes[m_nUnderWay].nExposureMs += std::max<qint64>(m_exposedSince.msecsTo(time), 0);
    // Cleared so that a second stop without a resume between adds nothing by the wall clock: a
    // pause followed by a stop counts the stretch once.
    m_exposedSince = {};
}

void JournalReader::KeepTestEnd(const QJsonObject& record)
{
    // An unreadable time leaves the last known end in place.
    if (const QDateTime time = TimeOf(record, kTime); time.isValid())
        m_run.m_testEnded = time;
}
