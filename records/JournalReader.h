#pragma once

#include "records/KeptRun.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>

// Reads a run journal back into the run it tells of, record by record.
// Records that fail their check (the last one cut short by a crash, or a
// damaged line) are passed over; those before and after them count.
class JournalReader
{
public:
    // The whole journal at strPath.
    static KeptRun Read(const QString& strPath);
    // Only its first record: enough to tell which file it ran.
    static KeptRun ReadStart(const QString& strPath);

private:
    enum class Reading { Whole, StartOnly };

    explicit JournalReader(KeptRun& run);
    static KeptRun ReadFile(const QString& strPath, Reading nReading);
    void Apply(const QJsonObject& record);
    void OnRunStarted(const QJsonObject& record);
    void OnRestored(const QJsonObject& record);
    void OnStep(const QString& strEvent, int nIndex, const QJsonObject& record);
    void OnTestEnded(const QString& strHow, const QJsonObject& record);
    void StopExposure(const QJsonObject& record);
    void ReadCriterion(const QJsonObject& record);
    void OnEut(const QString& strEvent, const QJsonObject& record);
    void OnObserved(KeptRun::Step& step, StepNotes& notes, const QJsonObject& record);
    void OnAllJudged(const QJsonObject& record);

    KeptRun& m_run;
    int m_nUnderWay = -1;
    QDateTime m_exposedSince; // while the step under way runs unpaused
    QHash<int, int> m_eutSteps; // the step of each observation of the EUT, by id
};
