#include "records/JournalReader.h"

#include "data/CKestrixDoc.h"
#include "data/SafeFile.h"
#include "records/JournalLine.h"
#include "records/JournalRecords.h"
#include "records/JournalWriter.h"

#include <QFile>
#include <QJsonArray>

using namespace JournalRecords;

namespace {

int32_t ResultOf(const QJsonValue& value)
{
    const QString strText = value.toString();
    for (const ChoiceItem& choice : kResultChoices) {
        if (strText == QLatin1String(choice.text))
            return choice.value;
    }
    return 0;
}

PerformanceCriteria::Observed ObservedOf(const QJsonObject& record)
{
    return PerformanceCriteria::ObservedFromText(record.value(kClass).toString()).value_or(PerformanceCriteria::Observed::None);
}

QDateTime TimeOf(const QJsonObject& record, const QString& strKey)
{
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

JournalReader::JournalReader(KeptRun& run)
    : m_run(run)
{
}

KeptRun JournalReader::Read(const QString& strPath)
{
    return ReadFile(strPath, Reading::Whole);
}

KeptRun JournalReader::ReadStart(const QString& strPath)
{
    return ReadFile(strPath, Reading::StartOnly);
}

KeptRun JournalReader::ReadFile(const QString& strPath, Reading nReading)
{
    KeptRun run;
    JournalReader reader(run);
    run.m_strPath = strPath;
    run.m_bLive = JournalWriter::IsLocked(strPath);
    QFile file;
    if (!SafeFile::OpenForReading(file, strPath, run.m_strError))
        return run;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(JournalLine::kMaxBytes + 2);
        if (!line.endsWith('\n')) {
            ++run.m_nSkipped; // cut short at the end, or too long
            SkipLine(file);
            continue;
        }
        line.chop(1);
        if (line.isEmpty())
            continue;
        const std::optional<QJsonObject> record = JournalLine::Decode(line);
        if (!record) {
            ++run.m_nSkipped;
            continue;
        }
        reader.Apply(*record);
        if (nReading == Reading::StartOnly && run.IsRun())
            break;
    }
    if (file.error() != QFileDevice::NoError)
        run.m_strError = file.errorString();
    return run;
}

// ---- replaying the records ----

void JournalReader::Apply(const QJsonObject& record)
{
    const QString strEvent = record.value(kEvent).toString();
    if (strEvent == kRunStarted) {
        if (!m_run.IsRun())
            OnRunStarted(record);
        return;
    }
    if (!m_run.IsRun())
        return;
    // Judgements may follow the run's end; nothing else of the run does.
    const bool bJudgement = strEvent == kJudged || strEvent == kObserved || strEvent == kAllJudged
                            || strEvent == kCommentsDeleted;
    if (m_run.m_bEnded && !bJudgement)
        return;
    if (strEvent == kCriterion) {
        ReadCriterion(record);
    } else if (strEvent.startsWith(QLatin1String("eut-"))) {
        OnEut(strEvent, record);
    } else if (record.contains(kStep)) {
        const int nIndex = record.value(kStep).toInt() - 1;
        if (nIndex >= 0 && nIndex < m_run.m_nStepCount)
            OnStep(strEvent, nIndex, record);
    } else if (strEvent == kRestored) {
        OnRestored(record);
    } else if (strEvent == kAllJudged) {
        OnAllJudged(record);
    } else if (strEvent == kCommentsDeleted) {
        for (KeptRun::Step& step : m_run.m_steps)
            step.strComment.clear();
    } else if (strEvent == kTestCompleted) {
        OnTestEnded(kHowCompleted, record);
        m_run.m_nResumeStep = 0;
    } else if (strEvent == kRunEnded) {
        StopExposure(record);
        m_run.m_bEnded = true;
        m_run.m_bTestUnderWay = false;
        m_run.m_strHow = record.value(kHow).toString();
        m_run.m_strCause = record.value(kCause).toString();
    }
}

void JournalReader::OnRunStarted(const QJsonObject& record)
{
    const qint64 nCount = record.value(kStepCount).toInteger(-1);
    if (nCount < 0 || nCount > CSettingData::kMaxExecSteps)
        return;
    m_run.m_nStepCount = int(nCount);
    m_run.m_steps.resize(size_t(nCount));
    m_run.m_strSettingFile = record.value(kFile).toString();
    m_run.m_fileSha256 = QByteArray::fromHex(record.value(kSha256).toString().toLatin1());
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
    const QDateTime firstStart = TimeOf(record, kFirstStart);
    if (firstStart.isValid())
        m_run.m_header.m_timeTest = firstStart.toSecsSinceEpoch();
    const int nResume = record.value(kResume).toInt() - 1;
    if (nResume >= 0 && nResume < m_run.m_nStepCount)
        m_run.m_nResumeStep = nResume;
    for (const QJsonValue& value : record.value(kStepCount).toArray()) {
        const QJsonObject entry = value.toObject();
        const int nIndex = entry.value(kStep).toInt() - 1;
        if (nIndex < 0 || nIndex >= m_run.m_nStepCount)
            continue;
        KeptRun::Step& step = m_run.m_steps[size_t(nIndex)];
        step.nResult = ResultOf(entry.value(kResult));
        step.strComment = entry.value(kComment).toString();
        step.bDone = entry.value(kDone).toBool();
        if (!entry.contains(kExposure))
            continue;
        m_run.m_notes[nIndex] = StepNotes::ReadFrom(entry);
        for (const EutObservation& observation : m_run.m_notes[nIndex].eut)
            m_eutSteps.insert(observation.nId, nIndex);
    }
}

void JournalReader::OnStep(const QString& strEvent, int nIndex, const QJsonObject& record)
{
    KeptRun::Step& step = m_run.m_steps[size_t(nIndex)];
    if (strEvent == kStepStarted) {
        step.nResult = 0;
        m_run.m_nResumeStep = nIndex;
        m_run.m_bTestUnderWay = true;
        if (m_run.m_header.m_timeTest == 0)
            m_run.m_header.m_timeTest = TimeOf(record, kTime).toSecsSinceEpoch();
        m_run.m_notes[nIndex]; // a step run again adds to what it had
        m_nUnderWay = nIndex;
        m_exposedSince = TimeOf(record, kTime);
    } else if (strEvent == kPaused) {
        StopExposure(record);
    } else if (strEvent == kResumed) {
        m_exposedSince = TimeOf(record, kTime);
    } else if (strEvent == kStepEnded) {
        StopExposure(record);
        if (record.contains(kClass)) {
            StepNotes& notes = m_run.m_notes[nIndex];
            const StepNotes suggested = StepNotes::ReadFrom(record);
            notes.nObserved = suggested.nObserved;
            notes.strEffect = suggested.strEffect;
            notes.effectSeconds = suggested.effectSeconds;
        }
        step.nResult = ResultOf(record.value(kResult));
        step.bDone = true;
        m_run.m_nResumeStep = nIndex + 1 < m_run.m_nStepCount ? nIndex + 1 : 0;
    } else if (strEvent == kJudged) {
        step.nResult = ResultOf(record.value(kResult));
        step.strComment = record.value(kComment).toString();
        if (m_run.m_notes.contains(nIndex) || record.contains(kReason))
            m_run.m_notes[nIndex].strOverride = record.value(kReason).toString();
    } else if (strEvent == kObserved) {
        OnObserved(step, m_run.m_notes[nIndex], record);
    } else if (strEvent == kTestStopped) {
        OnTestEnded(kHowStopped, record);
    } else if (strEvent == kInstrumentError) {
        OnTestEnded(kHowInstrumentError, record);
        if (const QString strText = record.value(kText).toString(); !strText.isEmpty())
            m_run.m_notes[nIndex].errors << strText;
        if (record.contains(kResult)) { // the EUT's fail input judged it
            step.nResult = ResultOf(record.value(kResult));
            step.strComment = record.value(kComment).toString();
        }
    } else if (strEvent == kCommunicationLost) {
        OnTestEnded(kHowCommunicationLost, record);
    } else if (strEvent == kStepNotLoaded) {
        OnTestEnded(kHowNotLoaded, record);
    }
}

void JournalReader::OnTestEnded(const QString& strHow, const QJsonObject& record)
{
    StopExposure(record);
    m_run.m_bTestUnderWay = false;
    m_run.m_strLastOutcome = strHow;
}

void JournalReader::OnEut(const QString& strEvent, const QJsonObject& record)
{
    if (strEvent == kEutOpened) {
        const EutObservation observation = EutObservation::FromJson(record);
        if (observation.nStep < 0 || observation.nStep >= m_run.m_nStepCount)
            return;
        m_run.m_notes[observation.nStep].eut.push_back(observation);
        m_eutSteps.insert(observation.nId, observation.nStep);
        return;
    }
    const int nId = record.value(kId).toInt();
    const auto step = m_eutSteps.constFind(nId);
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
    notes.strOverride.clear();
    if (record.contains(kResult))
        step.nResult = ResultOf(record.value(kResult));
}

void JournalReader::OnAllJudged(const QJsonObject& record)
{
    const bool bObserved = record.contains(kClass);
    const PerformanceCriteria::Observed nObserved = ObservedOf(record);
    const int nRule = PerformanceCriteria::Decide(m_run.m_criterion, nObserved);
    for (size_t i = 0; i < m_run.m_steps.size(); ++i) {
        if (bObserved) {
            StepNotes& notes = m_run.m_notes[int(i)];
            notes.nObserved = nObserved;
            notes.strOverride.clear();
        }
        m_run.m_steps[i].nResult = nRule != RESULT_NONE ? nRule : ResultOf(record.value(kResult));
    }
}

void JournalReader::StopExposure(const QJsonObject& record)
{
    const QDateTime time = TimeOf(record, kTime);
    if (m_nUnderWay >= 0 && m_exposedSince.isValid() && time.isValid())
        m_run.m_notes[m_nUnderWay].nExposureMs += m_exposedSince.msecsTo(time);
    m_exposedSince = {};
}
