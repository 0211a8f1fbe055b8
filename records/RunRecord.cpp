/*
 * Keeps the state of a run in memory and in its journal together. Most methods build a record,
 * pass it to Write and then change the notes, the document's results or the audit, and signal the
 * change. Changes of judgement first list old and new values, which WriteChange uses to refuse an
 * amendment without a name and reason. StartJournal begins a journal, ContinueJournal appends to a
 * kept one, and Restore copies a kept run into this one. End or EndAtExit closes the run, after
 * which Write lets only amendments through.
 */
#include "records/RunRecord.h"

#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"
#include "records/KeptRun.h"
#include "records/People.h"
#include "records/RunClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

using namespace JournalRecords;
using PerformanceCriteria::Criterion;
using PerformanceCriteria::Observed;

namespace {

// The fields are reached through the member pointers of kTestPropertyFields, so a field added to
// that table enters the journal without a change here.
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

// Steps count from 0 in memory and from 1 in the journal: index 2 is written as step 3. This form
// leaves the time for Write or WriteChange to add.
QJsonObject StepRecord(const QString& strEvent, int nIndex)
{
    return {{kEvent, strEvent}, {kStep, nIndex + 1}};
}

QJsonObject StepRecord(const QString& strEvent, int nIndex, const QDateTime& time)
{
    return {{kEvent, strEvent}, {kStep, nIndex + 1}, {kTime, TimeText(time)}};
}

// What the end of a test leaves behind: the event written at once, and the outcome held in
// m_lastOutcome until the run's own end record tells it.
struct TestEndRecord {
    QString strEvent;
    QString strOutcome;
};

TestEndRecord RecordOf(RunRecord::TestEnd nHow)
{
    // Stopped leaves the switch to share the last return, which also serves a value outside the
    // enumeration.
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

// Adds to changes the change of one field of step nIndex, when it changes.
void AddChange(QJsonArray& changes, int nIndex, const QString& strField, const QJsonValue& old, const QJsonValue& now)
{
    // Fields that stay as they are add nothing, so an empty list means that nothing would change.
    // Callers rely on this to skip the record and to tell whether a change amends.
    if (old != now)
        changes.append(QJsonObject{{kStep, nIndex + 1}, {kField, strField}, {kOld, old}, {kNew, now}});
}

// An unset duration becomes an empty text and not 0, so going from unset to 0 seconds still counts
// as a change.
QJsonValue SecondsValue(std::optional<double> seconds)
{
    return seconds ? QJsonValue(*seconds) : QJsonValue(QString());
}

} // namespace

RunRecord::RunRecord(CKestrixDoc& doc, CTestProperty& header, QObject* pParent)
    : QObject(pParent)
    , m_doc(doc)
    , m_header(header)
    , m_lastOutcome(kHowNotStarted.toStdString())
    , m_pClock(&RunClock::System())
{
    m_header.m_timeTest = 0; // nothing of this run has started yet
}

RunRecord::~RunRecord() = default;

// The start records are built from the document, header, criterion and port as they stand now, so
// these must be set before the call. On failure the reason stays in m_strError for
// NotStartedMessage.
bool RunRecord::StartJournal(const QString& strFolder)
{
    m_pJournal = JournalWriter::Create(strFolder, QDateTime::currentDateTime(), StartRecords(), m_strError);
    return m_pJournal != nullptr;
}

// The start and the setting, twice: a damaged byte in one of them leaves the other.
QList<QJsonObject> RunRecord::StartRecords() const
{
    QJsonObject start{{kEvent, kRunStarted},
                      {kFormatField, kFormat},
                      {kFile, m_doc.m_strFilePath},
                      {kSha256, QString::fromLatin1(m_doc.FileSha256().toHex())},
                      {kStepCount, qint64(m_doc.m_listExecData.size())},
                      {kHeader, HeaderObject(m_header)},
                      {kVersion, QCoreApplication::applicationVersion()},
                      {kCriterion, PerformanceCriteria::Text(m_criterion)},
                      {kPid, QCoreApplication::applicationPid()}};
    QJsonObject setting{{kEvent, kSettingRecord},
                        {kSetting, QString::fromLatin1(CKestrixDoc::SettingBytes(m_doc.m_Setting).toBase64())}};
    // The port goes into both kinds of record, so either one that survives damage can tell it.
    if (!m_strPort.isEmpty()) {
        start.insert(kPort, m_strPort);
        setting.insert(kPort, m_strPort);
    }
    return {start, setting, start, setting};
}

// Takes up a kept run to append to its own journal, so nothing is written here. The journal is
// opened first: when that fails, the state of this object is left untouched.
bool RunRecord::ContinueJournal(const KeptRun& run)
{
    m_pJournal = JournalWriter::OpenToEnd(run.m_strPath, run.m_chain.Head(), m_strError);
    if (!m_pJournal)
        return false;
    m_notes = run.m_notes;
    m_criterion = run.m_criterion;
    m_endedSteps = run.m_endedSteps;
    m_bRunEnded = run.m_bEnded;
    m_audit = run.m_audit;
    // The seal comes from the kept chain, since an approval or a report issued from here on must
    // name it.
    m_seal = run.m_chain.Seal();
    for (int i = 0; i < run.m_nStepCount; ++i) {
        if (run.m_steps.At(i).bDone)
            m_doneSteps.insert(i);
    }
    return true;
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

// Copies a kept run into this one, whose journal gets one record holding the steps' results,
// comments and notes. Unlike ContinueJournal it leaves the kept journal alone.
void RunRecord::Restore(const KeptRun& run)
{
    // The first start is carried over, and StepStarted sets the time only while it is 0, so the
    // restored run keeps its original start.
    if (run.m_header.m_timeTest != 0)
        m_header.m_timeTest = run.m_header.m_timeTest;
    QJsonArray steps;
    for (int i = 0; i < run.m_nStepCount; ++i) {
        const KeptRun::Step step = run.m_steps.At(i);
        const auto notes = run.m_notes.constFind(i);
        // A step without result, comment, notes or a finished test has nothing to restore and is
        // left out of the record.
        if (step.nResult == RESULT_NONE && step.strComment.isEmpty() && !step.bDone && notes == run.m_notes.cend())
            continue;
        QJsonObject entry{{kStep, qint64(i + 1)}, {kResult, ResultText(step.nResult)}, {kComment, step.strComment}, {kDone, step.bDone}};
        if (notes != run.m_notes.cend())
            notes->WriteTo(entry);
        steps.append(entry);
    }
    m_notes = run.m_notes;
    m_criterion = run.m_criterion;
    m_endedSteps = run.m_endedSteps;
    for (int i = 0; i < run.m_nStepCount; ++i) {
        if (run.m_steps.At(i).bDone)
            m_doneSteps.insert(i);
    }
    m_lastTestEnd = run.m_testEnded;
    m_strRestoredFrom = run.Name();
    // Observations keep their ids, so new ones must start beyond the highest: with 1 and 4
    // restored, the next id is 5. Their opening times are not entered, as a reading of the steady
    // clock means nothing in another run.
    for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it) {
        for (const EutObservation& observation : it->eut) {
            m_eutSteps.insert(observation.nId, it.key());
            m_nNextEutId = std::max(m_nNextEutId, observation.nId + 1);
        }
    }
    // Under kStepCount this record holds the array of steps, where the start record has their
    // number under the same key.
    QJsonObject record{{kEvent, kRestored},
                       {kFrom, run.Name()},
                       {kResume, run.m_nResumeStep + 1},
                       {kCriterion, PerformanceCriteria::Text(m_criterion)},
                       {kStepCount, steps}};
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
    // One reading of the wall clock serves both the header and the record, so the two agree on
    // when the run began.
    const QDateTime now = m_pClock->UtcNow();
    if (m_header.m_timeTest == 0)
        m_header.m_timeTest = now.toSecsSinceEpoch();
    m_nUnderWay = nIndex;
    m_bAnyStarted = m_bResultsExist = true;
    Write(StepRecord(kStepStarted, nIndex, now));
    m_notes[nIndex]; // a step run again adds to what it had
    // Both start from the same reading but part at a pause: m_nExposedSinceMs is set anew on
    // resuming, while m_nLastStartedMs stays and dates the observations of the EUT.
    m_nExposedSinceMs = m_nLastStartedMs = m_pClock->SteadyMs();
    // Unlike m_nUnderWay this is not reset when the step ends, so an observation made just
    // afterwards still finds its step.
    m_nLastStarted = nIndex;
    // A step run again loses its earlier result until it is judged anew.
    m_doc.m_listExecData[size_t(nIndex)].m_nResult = RESULT_NONE;
    emit StepChanged(nIndex);
}

// StopExposure must come before Write, as it puts the length of the burst into the record.
void RunRecord::Paused(int nIndex)
{
    QJsonObject record = StepRecord(kPaused, nIndex, m_pClock->UtcNow());
    StopExposure(record);
    Write(record);
}

void RunRecord::Resumed(int nIndex)
{
    Write(StepRecord(kResumed, nIndex, m_pClock->UtcNow()));
    m_nExposedSinceMs = m_pClock->SteadyMs();
}

// The burst's time since the step's start or resume, by the steady clock,
// goes into the record that ends it: the journal rebuilds the same figure
// whatever the wall clock did meanwhile.
void RunRecord::StopExposure(QJsonObject& record)
{
    // A step started at 1000 ms, paused at 4000, resumed at 10000 and ended at 12000 has bursts of
    // 3000 and 2000, so nExposureMs grows by 5000. The -1 set below marks that no burst is
    // running, so ending a paused step adds nothing more.
    if (m_nUnderWay >= 0 && m_nExposedSinceMs >= 0) {
        const qint64 nMs = m_pClock->SteadyMs() - m_nExposedSinceMs;
        m_notes[m_nUnderWay].nExposureMs += nMs;
        record.insert(kBurstMs, nMs);
    }
    m_nExposedSinceMs = -1;
}

// Ends a step that ran its full course: settles its class, judges it, writes one record with all
// of that and then updates the sets and the document. Steps broken off go through TestEnded
// instead.
void RunRecord::StepEnded(int nIndex)
{
    const QDateTime now = m_pClock->UtcNow();
    QJsonObject record = StepRecord(kStepEnded, nIndex, now);
    StepNotes& notes = m_notes[nIndex];
    // A class given while the step ran is kept. Otherwise one is suggested from the observations,
    // or from their absence when a criterion needs a class to judge by, and the record carries it
    // because no other record would.
    if (notes.nObserved == Observed::None && (!notes.eut.empty() || m_criterion != Criterion::None)) {
        const SuggestedObservation suggested = Suggest(notes.eut);
        notes.nObserved = suggested.nObserved;
        notes.strEffect = suggested.strEffect;
        notes.effectSeconds = suggested.longestSeconds;
        record.insert(kClass, PerformanceCriteria::Text(notes.nObserved));
        if (!notes.strEffect.isEmpty())
            record.insert(kEffect, notes.strEffect);
        if (notes.effectSeconds)
            record.insert(kDuration, *notes.effectSeconds);
    }
    // Without a criterion, a step that ran to its end passes.
    const int nResult = m_criterion == Criterion::None ? int(RESULT_PASS) : PerformanceCriteria::Decide(m_criterion, notes.nObserved);
    record.insert(kResult, ResultText(nResult));
    StopExposure(record);
    Write(record);
    // Cleared only after StopExposure, which books the burst on the step under way.
    m_nUnderWay = -1;
    m_endedSteps.insert(nIndex);
    // m_doneSteps holds the steps that ran to their end, m_endedSteps also those broken off.
    // CriterionChanges needs the difference to tell where nothing observed may count as "a".
    m_doneSteps.insert(nIndex);
    m_lastTestEnd = now;
    SetResult(nIndex, nResult);
}

void RunRecord::SetResult(int nIndex, int nResult)
{
    m_doc.m_listExecData[size_t(nIndex)].m_nResult = nResult;
    emit StepChanged(nIndex);
}

// Returns the id that the later calls take, or -1 when no step has started that the observation
// could belong to.
int RunRecord::OpenEutObservation(const QString& strSource, const QString& strText)
{
    if (m_nLastStarted < 0)
        return -1;
    EutObservation observation;
    observation.strSource = strSource;
    observation.strText = strText;
    return OpenEutIn(m_nLastStarted, observation, {});
}

// The one place where new ids are given out, for first observations and for their continuations. A
// caller may pass a record with fields of its own, which are written along with the observation.
int RunRecord::OpenEutIn(int nStep, EutObservation observation, QJsonObject record)
{
    const qint64 nNowMs = m_pClock->SteadyMs();
    observation.nId = m_nNextEutId++;
    observation.nStep = nStep;
    // Counted from the start of the step last started, pauses included: 2500 ms after it gives
    // 2.5. A continuation therefore has to be opened after StepStarted of its step.
    observation.dAtSeconds = double(nNowMs - m_nLastStartedMs) / 1000;
    record.insert(kTime, TimeText(m_pClock->UtcNow()));
    WriteEut(kEutOpened, observation, record);
    m_notes[nStep].eut.push_back(observation);
    m_eutSteps.insert(observation.nId, nStep);
    m_eutOpenedAtMs.insert(observation.nId, nNowMs);
    m_bResultsExist = true;
    emit EutObserved(observation, kEutOpened);
    return observation.nId;
}

// The EUT's state does not reset at a step's boundary: what is still going
// on goes on in the step just started, and counts there too.
void RunRecord::ContinueEutObservations(int nStep)
{
    // The keys are copied because OpenEutIn adds to m_eutOpenedAtMs while the loop runs.
    const QList<int> open = m_eutOpenedAtMs.keys();
    for (int nId : open) {
        const EutObservation* pObservation = EutObservationOf(nId);
        // Closed observations and those already continued are passed over, so a chain grows at its
        // last link. One that belongs to this very step, run again, needs no second entry there.
        if (!pObservation || pObservation->durationSeconds || m_eutContinued.contains(nId) || pObservation->nStep == nStep)
            continue;
        // A copy is made because the pointer leads into m_notes, to which OpenEutIn adds. The
        // continuation starts as not reset, whatever was marked on the earlier link.
        EutObservation going = *pObservation;
        going.bReset = false;
        m_eutContinued.insert(nId, OpenEutIn(nStep, going, {{kContinues, nId}}));
    }
}

// Each id of an observation and the ids that continue it in later steps.
QList<int> RunRecord::EutChain(int nId) const
{
    // With 3 continued as 5 and 5 as 8, the chain of 3 is 3, 5, 8 and that of 5 is 5, 8: earlier
    // links are not found. An id without a continuation yields 0, which ends the loop, and a
    // repeated id ends it too.
    QList<int> chain;
    for (int nNext = nId; nNext > 0 && !chain.contains(nNext); nNext = m_eutContinued.value(nNext))
        chain << nNext;
    return chain;
}

// An empty text is no description: it never wipes one out. Nothing is
// described once the run has ended, as no record could say so.
void RunRecord::DescribeEutObservation(int nId, const QString& strText)
{
    if (strText.trimmed().isEmpty() || RunHasEnded())
        return;
    for (int nOne : EutChain(nId)) {
        EutObservation* pObservation = EutObservationOf(nOne);
        // Links that already have this text get no record, so calling again with the same text
        // writes nothing.
        if (!pObservation || strText == pObservation->strText)
            continue;
        WriteEut(kEutDescribed, *pObservation, {{kText, strText}});
        pObservation->strText = strText;
        emit EutObserved(*pObservation, kEutDescribed);
    }
}

// Closes the observation and its continuations, each with the time since its own opening. Opened
// at 1000 ms, continued at 5000 and closed at 9000, the first lasts 8 seconds and the second 4.
// Links already closed keep their duration.
void RunRecord::CloseEutObservation(int nId)
{
    for (int nOne : EutChain(nId)) {
        EutObservation* pObservation = EutObservationOf(nOne);
        if (!pObservation || pObservation->durationSeconds)
            continue;
        const auto opened = m_eutOpenedAtMs.constFind(nOne);
        // A restored observation has no opening time on this clock, so its duration is written as
        // 0.
        const double dSeconds = opened == m_eutOpenedAtMs.cend() ? 0 : double(m_pClock->SteadyMs() - *opened) / 1000;
        WriteEut(kEutClosed, *pObservation, {{kDuration, dSeconds}});
        pObservation->durationSeconds = dSeconds;
        emit EutObserved(*pObservation, kEutClosed);
    }
}

// The mark goes on the last link of the chain, the step where the observation was still going on.
// An id that is not above 0 has an empty chain and is looked up as it is, which finds nothing.
void RunRecord::MarkEutReset(int nId)
{
    const QList<int> chain = EutChain(nId);
    EutObservation* pObservation = EutObservationOf(chain.isEmpty() ? nId : chain.last());
    if (!pObservation || pObservation->bReset)
        return;
    WriteEut(kEutReset, *pObservation);
    pObservation->bReset = true;
    emit EutObserved(*pObservation, kEutReset);
}

// The cast shares the search with the changing methods. It adds no notes, since the ids in
// m_eutSteps are entered along with an observation in the notes of their step.
const EutObservation* RunRecord::FindEutObservation(int nId) const
{
    return const_cast<RunRecord*>(this)->EutObservationOf(nId);
}

// The pointer leads into m_notes, so it must not be kept across a call that adds notes or
// observations. An unknown id gives null, which callers have to check.
EutObservation* RunRecord::EutObservationOf(int nId)
{
    const auto step = m_eutSteps.constFind(nId);
    if (step == m_eutSteps.cend())
        return nullptr;
    for (EutObservation& observation : m_notes[*step].eut) {
        if (observation.nId == nId)
            return &observation;
    }
    return nullptr;
}

// The opening record carries the whole observation, later ones its id and what changed.
void RunRecord::WriteEut(const QString& strEvent, const EutObservation& observation, QJsonObject record)
{
    const QJsonObject fields = strEvent == kEutOpened ? observation.ToJson() : QJsonObject{{kId, observation.nId}};
    // Fields of the observation overwrite those of the same name passed in, and the event is set
    // last, so neither can replace it.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        record.insert(it.key(), it.value());
    record.insert(kEvent, strEvent);
    Write(record);
}

// Returns false only when the run is released and the amender gives no name or no reason; then
// nothing is changed or written. Setting the criterion already in force succeeds without a record.
bool RunRecord::SetCriterion(Criterion nCriterion, const Amender& amender)
{
    if (nCriterion == m_criterion)
        return true;
    const QJsonObject record{{kEvent, kCriterion}, {kCriterion, PerformanceCriteria::Text(nCriterion)}};
    // As long as no step has started or ended there is nothing to judge again, so a plain record
    // is enough.
    if (!m_bAnyStarted && m_endedSteps.isEmpty() && !RunHasEnded()) {
        m_criterion = nCriterion;
        Write(record);
        return true;
    }
    // Listed while m_criterion still has its old value, which the list names as the old one.
    const QJsonArray changes = CriterionChanges(nCriterion);
    if (!WriteChange(record, changes, amender))
        return false;
    m_criterion = nCriterion;
    ApplyRejudged(changes);
    m_bResultsExist = true;
    emit AllStepsChanged();
    return true;
}

// Lets a caller learn beforehand whether the change will need a name and a reason. The other
// methods ending in Amends do the same for their changes, from the very lists that are later
// written.
bool RunRecord::CriterionAmends(Criterion nCriterion) const
{
    return nCriterion != m_criterion && Amends(CriterionChanges(nCriterion));
}

// Every step that ran to its end or was observed is judged by the new rule;
// one that ended with nothing observed counts as "a".
QJsonArray RunRecord::CriterionChanges(Criterion nCriterion) const
{
    // The criterion itself comes first and without a step, so the list is not empty even when no
    // step's judgement moves.
    QJsonArray changes{QJsonObject{{kField, kCriterion},
                                   {kOld, PerformanceCriteria::Text(m_criterion)},
                                   {kNew, PerformanceCriteria::Text(nCriterion)}}};
    for (size_t i = 0; i < m_doc.m_listExecData.size(); ++i) {
        const int nIndex = int(i);
        const Observed nWas = m_notes.value(nIndex).nObserved;
        const Observed nClass = nWas == Observed::None && m_doneSteps.contains(nIndex) ? Observed::a : nWas;
        const int nRule = PerformanceCriteria::Decide(nCriterion, nClass);
        // Where the new rule gives no verdict, the step keeps the class and result it has.
        if (nRule == RESULT_NONE)
            continue;
        AddChange(changes, nIndex, kClass, PerformanceCriteria::Text(nWas), PerformanceCriteria::Text(nClass));
        AddChange(changes, nIndex, kResult, ResultText(m_doc.m_listExecData[i].m_nResult), ResultText(nRule));
    }
    return changes;
}

// Works from the list that was journaled instead of judging again, so the memory and the journal
// end up with the same values.
void RunRecord::ApplyRejudged(const QJsonArray& changes)
{
    for (const QJsonValue& value : changes) {
        const QJsonObject change = value.toObject();
        const int nIndex = change.value(kStep).toInt() - 1;
        // The entry of the criterion has no step, which reads as 0 and gives -1 here.
        if (nIndex < 0)
            continue;
        const QString strNew = change.value(kNew).toString();
        StepNotes& notes = m_notes[nIndex];
        notes.strOverride.clear();
        // CriterionChanges lists nothing but classes and results for a step, so what is no class
        // must be a result.
        if (change.value(kField) == kClass)
            notes.nObserved = PerformanceCriteria::ObservedFromText(strNew).value_or(Observed::None);
        else
            m_doc.m_listExecData[size_t(nIndex)].m_nResult = ChoiceValue(kResultChoices, strNew);
    }
}

int RunRecord::RuleResult(int nIndex) const
{
    return PerformanceCriteria::Decide(m_criterion, m_notes.value(nIndex).nObserved);
}

// Where the rule gives no verdict there is nothing to override. Otherwise a result counts as an
// override when it differs from the rule's: FAIL does where the rule says PASS, while PASS does
// not.
bool RunRecord::IsOverride(int nIndex, int nResult) const
{
    const int nRule = RuleResult(nIndex);
    return nRule != RESULT_NONE && nResult != nRule;
}

// Records what was observed in a step and lets the criterion judge it. An observation that changes
// nothing returns true without a record; false means that an amendment lacked its name or reason,
// and then the step is as before.
bool RunRecord::Observe(int nIndex, Observed nObserved, const QString& strEffect, std::optional<double> effectSeconds,
                        const Amender& amender)
{
    QJsonObject record = StepRecord(kObserved, nIndex);
    record.insert(kClass, PerformanceCriteria::Text(nObserved));
    record.insert(kEffect, strEffect);
    if (effectSeconds)
        record.insert(kDuration, *effectSeconds);
    const int nRule = PerformanceCriteria::Decide(m_criterion, nObserved);
    if (nRule != RESULT_NONE)
        record.insert(kResult, ResultText(nRule));
    // Must be listed before the notes are changed below, as the old values are read from them.
    const QJsonArray changes = ObserveChanges(nIndex, nObserved, strEffect, effectSeconds);
    if (changes.isEmpty())
        return true;
    if (!WriteChange(record, changes, amender))
        return false;
    StepNotes& notes = m_notes[nIndex];
    notes.nObserved = nObserved;
    notes.strEffect = strEffect;
    notes.effectSeconds = effectSeconds;
    // The rule judges the step anew, so the reason for overriding an earlier judgement no longer
    // applies.
    notes.strOverride.clear();
    m_bResultsExist = true;
    if (nRule != RESULT_NONE)
        SetResult(nIndex, nRule);
    else
        emit StepChanged(nIndex);
    return true;
}

QJsonArray RunRecord::ObserveChanges(int nIndex, Observed nObserved, const QString& strEffect,
                                     std::optional<double> effectSeconds) const
{
    // value() gives empty notes for a step that has none, without adding an entry for it.
    const StepNotes notes = m_notes.value(nIndex);
    QJsonArray changes;
    AddChange(changes, nIndex, kClass, PerformanceCriteria::Text(notes.nObserved), PerformanceCriteria::Text(nObserved));
    AddChange(changes, nIndex, kEffect, notes.strEffect, strEffect);
    AddChange(changes, nIndex, kDuration, SecondsValue(notes.effectSeconds), SecondsValue(effectSeconds));
    const int nRule = PerformanceCriteria::Decide(m_criterion, nObserved);
    if (nRule != RESULT_NONE)
        AddChange(changes, nIndex, kResult, ResultText(m_doc.m_listExecData[size_t(nIndex)].m_nResult), ResultText(nRule));
    return changes;
}

bool RunRecord::ObserveAmends(int nIndex, Observed nObserved, const QString& strEffect,
                              std::optional<double> effectSeconds) const
{
    return Amends(ObserveChanges(nIndex, nObserved, strEffect, effectSeconds));
}

// Tells whether the call would change the step at all, released or not, where ObserveAmends is
// true only for a released run.
bool RunRecord::ObserveChangesStep(int nIndex, Observed nObserved, const QString& strEffect,
                                   std::optional<double> effectSeconds) const
{
    return !ObserveChanges(nIndex, nObserved, strEffect, effectSeconds).isEmpty();
}

// Ends the test in a way other than a step running its course: the whole test completed, or it was
// broken off. The step, if one is given, counts as ended but is not added to m_doneSteps. A failed
// EUT also makes the step's result FAIL, with strText as its comment.
void RunRecord::TestEnded(int nIndex, TestEnd nHow, const QString& strText, bool bEutFailed)
{
    const QDateTime now = m_pClock->UtcNow();
    const TestEndRecord end = RecordOf(nHow);
    // Held as a std::string because HowEnded gives out its characters as a plain pointer, which
    // stays good only until the outcome is set again.
    m_lastOutcome = end.strOutcome.toStdString();
    // A run stopped or lost between two steps ends no step's test.
    QJsonObject record = nHow == TestEnd::Completed || nIndex < 0
        ? QJsonObject{{kEvent, end.strEvent}, {kTime, TimeText(now)}}
        : StepRecord(end.strEvent, nIndex, now);
    if (!strText.isEmpty())
        record.insert(kText, strText);
    if (bEutFailed && nIndex >= 0) {
        record.insert(kResult, ResultText(RESULT_FAIL));
        record.insert(kComment, strText);
    }
    StopExposure(record);
    Write(record);
    m_nUnderWay = -1;
    m_lastTestEnd = now;
    if (nIndex < 0)
        return;
    m_endedSteps.insert(nIndex);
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

void RunRecord::LinkNotReturned()
{
    Write({{kEvent, kLinkNotReturned}});
}

// Sets a step's result and comment by hand. The return value follows that of Observe: true also
// when nothing changes, false when an amendment is refused.
bool RunRecord::Judge(int nIndex, int nResult, const QString& strComment, const QString& strReason,
                      const Amender& amender)
{
    CExecData& step = m_doc.m_listExecData[size_t(nIndex)];
    // A copy is corrected first, so that the record, the changes and the document all get the
    // fields as they will be kept. The step itself stays untouched until WriteChange has agreed.
    CExecData judged = step;
    judged.m_nResult = nResult;
    judged.m_strComment = strComment;
    judged.CorrectFields();
    // A reason is kept only for a result against the rule. With any other result it is dropped,
    // even if one was given.
    const QString strOverride = IsOverride(nIndex, judged.m_nResult) ? strReason : QString();
    QJsonObject record = StepRecord(kJudged, nIndex);
    record.insert(kResult, ResultText(judged.m_nResult));
    record.insert(kComment, judged.m_strComment);
    if (!strOverride.isEmpty())
        record.insert(kReason, strOverride);
    const QJsonArray changes = JudgeChanges(nIndex, judged.m_nResult, judged.m_strComment, strReason);
    if (changes.isEmpty())
        return true;
    if (!WriteChange(record, changes, amender))
        return false;
    step = std::move(judged);
    // Notes are not created just to hold an empty reason, since a step with notes counts as having
    // something to restore.
    if (m_notes.contains(nIndex) || !strOverride.isEmpty())
        m_notes[nIndex].strOverride = strOverride;
    m_bResultsExist = true;
    emit StepChanged(nIndex);
    return true;
}

// Corrects the fields just as Judge does, so what a caller is told beforehand matches what is then
// written. The old reason is compared with the one that would be kept, so a new reason alone is a
// change.
QJsonArray RunRecord::JudgeChanges(int nIndex, int nResult, const QString& strComment, const QString& strReason) const
{
    CExecData judged = m_doc.m_listExecData[size_t(nIndex)];
    const CExecData& step = m_doc.m_listExecData[size_t(nIndex)];
    judged.m_nResult = nResult;
    judged.m_strComment = strComment;
    judged.CorrectFields();
    QJsonArray changes;
    AddChange(changes, nIndex, kResult, ResultText(step.m_nResult), ResultText(judged.m_nResult));
    AddChange(changes, nIndex, kComment, step.m_strComment, judged.m_strComment);
    AddChange(changes, nIndex, kReason, m_notes.value(nIndex).strOverride,
              IsOverride(nIndex, judged.m_nResult) ? strReason : QString());
    return changes;
}

bool RunRecord::JudgeAmends(int nIndex, int nResult, const QString& strComment, const QString& strReason) const
{
    return Amends(JudgeChanges(nIndex, nResult, strComment, strReason));
}

bool RunRecord::JudgeChangesStep(int nIndex, int nResult, const QString& strComment, const QString& strReason) const
{
    return !JudgeChanges(nIndex, nResult, strComment, strReason).isEmpty();
}

// Gives all steps one result and, unless nObserved is None, one class. The result the criterion
// derives from the class wins over nResult, which applies where the rule gives no verdict.
bool RunRecord::JudgeAll(int nResult, Observed nObserved, const Amender& amender)
{
    QJsonObject record{{kEvent, kAllJudged}, {kResult, ResultText(nResult)}};
    if (nObserved != Observed::None)
        record.insert(kClass, PerformanceCriteria::Text(nObserved));
    if (!WriteChange(record, JudgeAllChanges(nResult, nObserved), amender))
        return false;
    const int nRule = PerformanceCriteria::Decide(m_criterion, nObserved);
    for (size_t i = 0; i < m_doc.m_listExecData.size(); ++i) {
        if (nObserved != Observed::None) {
            StepNotes& notes = m_notes[int(i)];
            notes.nObserved = nObserved;
            // An override was against the judgement of the earlier class, so it goes when a class
            // is set for all.
            notes.strOverride.clear();
        }
        m_doc.m_listExecData[i].m_nResult = nRule != RESULT_NONE ? nRule : nResult;
    }
    emit AllStepsChanged();
    return true;
}

QJsonArray RunRecord::JudgeAllChanges(int nResult, Observed nObserved) const
{
    const int nRule = PerformanceCriteria::Decide(m_criterion, nObserved);
    // This choice between the rule and nResult must stay the same as in JudgeAll, or the journal
    // would tell other results than the document gets.
    const QString strResult = ResultText(nRule != RESULT_NONE ? nRule : nResult);
    QJsonArray changes;
    for (size_t i = 0; i < m_doc.m_listExecData.size(); ++i) {
        const int nIndex = int(i);
        if (nObserved != Observed::None)
            AddChange(changes, nIndex, kClass, PerformanceCriteria::Text(m_notes.value(nIndex).nObserved),
                      PerformanceCriteria::Text(nObserved));
        AddChange(changes, nIndex, kResult, ResultText(m_doc.m_listExecData[i].m_nResult), strResult);
    }
    return changes;
}

bool RunRecord::JudgeAllAmends(int nResult, Observed nObserved) const
{
    return Amends(JudgeAllChanges(nResult, nObserved));
}

bool RunRecord::DeleteComments(const Amender& amender)
{
    if (!WriteChange({{kEvent, kCommentsDeleted}}, DeleteCommentsChanges(), amender))
        return false;
    for (CExecData& step : m_doc.m_listExecData)
        step.m_strComment.clear();
    emit AllStepsChanged();
    return true;
}

// Steps without a comment add nothing, so a run without comments gives an empty list and
// DeleteCommentsAmends is false.
QJsonArray RunRecord::DeleteCommentsChanges() const
{
    QJsonArray changes;
    for (size_t i = 0; i < m_doc.m_listExecData.size(); ++i)
        AddChange(changes, int(i), kComment, m_doc.m_listExecData[i].m_strComment, QString());
    return changes;
}

bool RunRecord::DeleteCommentsAmends() const
{
    return Amends(DeleteCommentsChanges());
}

// Both are needed: before the release a change is free, and after it a call that changes nothing
// asks for no reason.
bool RunRecord::Amends(const QJsonArray& changes) const
{
    return IsReleased() && !changes.isEmpty();
}

// The gate for changes of judgement. Callers must leave their state alone when it returns false.
// True means the change was allowed, not that it reached the disk: Write reports a lost record by
// its signal, and the change is then kept in memory.
bool RunRecord::WriteChange(QJsonObject record, const QJsonArray& changes, const Amender& amender)
{
    const bool bAmends = Amends(changes);
    if (bAmends && (amender.strBy.trimmed().isEmpty() || amender.strReason.trimmed().isEmpty()))
        return false;
    const QString strBy = amender.strBy.trimmed();
    // Without a name the change is put down to the performer. That can happen only when it is no
    // amendment, since those were refused above.
    record.insert(kBy, strBy.isEmpty() ? m_audit.performer.strName : strBy);
    record.insert(kLogin, People::LoginName());
    record.insert(kChanges, changes);
    record.insert(kTime, TimeText(m_pClock->UtcNow()));
    // RunAudit::Read takes an amended record without this field as a change before the release and
    // does not list it.
    if (bAmends)
        record.insert(kWhy, amender.strReason.trimmed());
    // Once the run has ended, Write drops all events but amendments, so the record changes its
    // name and keeps its former one under kOf.
    if (RunHasEnded()) {
        record.insert(kOf, record.value(kEvent));
        record.insert(kEvent, kAmended);
    }
    Write(record);
    // The record already has its time, so the audit holds the same time as the journal.
    m_audit.Read(record.value(kEvent).toString(), record);
    return true;
}

// The same name is not written again, unless no login is kept with it yet. The audit is filled by
// reading the record just written, as in the setters below, so it holds what a reader of the
// journal would find.
void RunRecord::SetOperator(const QString& strName)
{
    if (strName.trimmed() == m_audit.performer.strName && !m_audit.performer.strLogin.isEmpty())
        return;
    const QJsonObject record = RunAudit::OperatorRecord(strName.trimmed());
    Write(record);
    m_audit.Read(kOperator, record);
}

void RunRecord::SetGenerator(const RunAudit::Generator& generator)
{
    const QJsonObject record = RunAudit::GeneratorRecord(generator);
    Write(record);
    m_audit.Read(kGenerator, record);
}

void RunRecord::SetEquipment(const QList<EquipmentRegister::Item>& items)
{
    const QJsonObject record = RunAudit::EquipmentRecord(items, QDate::currentDate());
    Write(record);
    m_audit.Read(kEquipmentUsed, record);
}

// Needs a journal because the folder for photos is derived from its path. The photo is kept first
// and recorded after, so a failure to keep it leaves no record of a missing picture.
bool RunRecord::AttachPhoto(const QString& strPath, const QString& strCaption, QString& strError)
{
    if (!m_pJournal) {
        strError = QStringLiteral("the run has no journal to keep it with");
        return false;
    }
    const std::optional<SetUpPhoto> photo = SetUpPhoto::Keep(strPath, strCaption, PhotoFolder(), strError);
    if (!photo)
        return false;
    const QJsonObject record = photo->ToRecord();
    Write(record);
    m_audit.Read(kPhotoAttached, record);
    return true;
}

QString RunRecord::PhotoFolder() const
{
    return m_pJournal ? SetUpPhoto::FolderOf(m_pJournal->FilePath()) : QString();
}

// Approves a finished run, whether it ended here (m_bEnded) or was taken up already ended
// (m_bRunEnded). The audit takes in the approval only once the journal has it.
bool RunRecord::Approve(const QString& strBy, QString& strError)
{
    if (!m_bRunEnded && !m_bEnded) {
        strError = QStringLiteral("Only a finished run can be approved.");
        return false;
    }
    // Blanks around the name and the case of its letters make no difference: " ANN " is refused
    // for a run performed by "Ann".
    if (strBy.trimmed().compare(m_audit.performer.strName, Qt::CaseInsensitive) == 0) {
        strError = QStringLiteral("%1 performed the run: its approval needs another person.").arg(strBy.trimmed());
        return false;
    }
    if (!m_pJournal) {
        strError = QStringLiteral("The run has no journal.");
        return false;
    }
    // The seal is the one held before this record is appended, so it names the state that was
    // approved. The time is set here because the audit reads this same record.
    const QJsonObject record{{kEvent, kApproved},
                             {kBy, strBy.trimmed()},
                             {kLogin, People::LoginName()},
                             {kSeal, QString::fromLatin1(m_seal)},
                             {kTime, TimeText(m_pClock->UtcNow())}};
    // Appended directly and not by Write, which would drop this event after End and would not tell
    // the caller of a failure.
    if (!m_pJournal->Append(record)) {
        strError = m_pJournal->ErrorString();
        return false;
    }
    KeepSeal(kApproved);
    m_audit.Read(kApproved, record);
    return true;
}

// Like an approval, an issued report counts only once its record is in the journal, so it too is
// appended directly and a failure goes back to the caller. The record bears the seal held at this
// time.
bool RunRecord::IssueReport(const QString& strNumber, const QString& strSupersedes, const QString& strReason,
                            QString& strError)
{
    if (!m_pJournal) {
        strError = QStringLiteral("the run has no journal");
        return false;
    }
    QJsonObject record = RunAudit::ReportRecord(strNumber, strSupersedes, strReason, m_seal);
    record.insert(kTime, TimeText(m_pClock->UtcNow()));
    if (!m_pJournal->Append(record)) {
        strError = QStringLiteral("the run journal %1 could not be written: %2")
                       .arg(QDir::toNativeSeparators(m_pJournal->FilePath()), m_pJournal->ErrorString());
        return false;
    }
    m_audit.Read(kReportIssued, record);
    return true;
}

// After EndAtExit the head of the chain is read when asked for, as m_seal was not updated there.
// The flag can be set only when there is a journal, so the pointer needs no check.
QByteArray RunRecord::Seal() const
{
    return m_bSealedAtExit ? m_pJournal->ChainHead() : m_seal;
}

// Must directly follow the append of the record named, as the head of the chain then stands for
// that record. Whether it seals also depends on whether a seal is held already.
void RunRecord::KeepSeal(const QString& strEvent)
{
    if (JournalChain::Seals(strEvent, !m_seal.isEmpty()))
        m_seal = m_pJournal->ChainHead();
}

QString RunRecord::SealText() const
{
    if (!m_pJournal)
        return QStringLiteral("no journal");
    const QByteArray seal = Seal();
    return seal.isEmpty() ? QStringLiteral("unsealed") : QString::fromLatin1(seal);
}

// Ends the run once; a later call, or one after EndAtExit, does nothing.
void RunRecord::End(const QString& strCause)
{
    if (m_bEnded)
        return;
    // HowEnded has to be asked before m_nUnderWay is cleared, or a test still under way would not
    // be told as stopped.
    QJsonObject record{{kEvent, kRunEnded},
                       {kHow, QString::fromLatin1(HowEnded())},
                       {kCause, strCause}};
    StopExposure(record);
    Write(record);
    // Set only after Write, which drops the end record itself once the run counts as ended.
    m_bEnded = true;
    m_nUnderWay = -1;
}

// A run left while a test was under way, or between two steps, was stopped.
const char* RunRecord::HowEnded() const
{
    // The outcome stays "not started" until TestEnded sets one. A run of three steps left after
    // StepEnded of the first is therefore told as "stopped", while one that never started a step
    // keeps the initial outcome.
    const bool bBetweenSteps = m_bAnyStarted && m_lastOutcome == kHowNotStarted.toStdString();
    return TestUnderWay() || bBetweenSteps ? "stopped" : m_lastOutcome.c_str();
}

// The end for a program on its way out: it goes past Write, so no signal is emitted and a failure
// shows only in m_bSealedAtExit staying false. The run counts as ended even without a journal.
void RunRecord::EndAtExit(const char* szCause)
{
    if (m_bEnded)
        return;
    m_bEnded = true;
    if (m_pJournal)
        m_bSealedAtExit = m_pJournal->AppendEndAtExit(HowEnded(), szCause);
    m_nUnderWay = -1;
}

// A record lost makes the journal incomplete for good: it is marked so at
// once, which takes no room on the disk, and the failure is told once.
// Later records are still written where they can be.
void RunRecord::Write(QJsonObject record)
{
    if (!m_strPort.isEmpty())
        record.insert(kPort, m_strPort);
    // A time set by the caller stands, so that the record agrees with what the caller keeps in
    // memory.
    if (!record.contains(kTime))
        record.insert(kTime, TimeText(m_pClock->UtcNow()));
    // Only amendments follow the run's end.
    const QString strEvent = record.value(kEvent).toString();
    // The name of the event is taken beforehand because the record is moved away by the append,
    // and KeepSeal needs it after that.
    if (!m_pJournal || (m_bEnded && strEvent != kAmended))
        return;
    if (m_pJournal->Append(std::move(record))) {
        KeepSeal(strEvent);
        return;
    }
    if (m_bIncomplete)
        return;
    m_bIncomplete = true;
    // Read before MarkIncomplete, so that the failure told is that of the append.
    const QString strError = m_pJournal->ErrorString();
    const QString strMark = m_pJournal->MarkIncomplete()
        ? QString()
        : QStringLiteral("\nIt could not even be marked incomplete: it may be offered for restoring.");
    emit WriteFailed(QStringLiteral("The run journal %1 could not be written: %2.\n"
                                    "Its record of this run is incomplete; the test goes on, and what is not "
                                    "written is kept in memory only.%3")
                         .arg(QDir::toNativeSeparators(m_pJournal->FilePath()), strError, strMark));
}
