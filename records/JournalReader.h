#pragma once

#include "records/KeptRun.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

// Reads a run journal back into the run it tells of, record by record.
// Records that fail their check (the last one cut short by a crash, or a
// damaged line) are passed over; those before and after them count. A line
// longer than any record ends the reading: what follows is not a journal's.
// Memory and time go with the bytes of the records read, never with what a
// record claims.
class JournalReader
{
public:
    // The whole journal at strPath.
    static KeptRun Read(const QString& strPath);
    // All but the setting: what a list of runs shows.
    static KeptRun ReadSummary(const QString& strPath);
    // Only its start: enough to tell which file it ran.
    static KeptRun ReadStart(const QString& strPath);

private:
    enum class Reading { Whole, Summary, StartOnly };

    JournalReader(KeptRun& run, Reading nReading);
    static KeptRun ReadFile(const QString& strPath, Reading nReading);
    // Hands each line of the file to OnLine; false when the file could not be read.
    bool ReadLines(int fd);
    // False once nothing more is wanted.
    bool OnLine(QByteArrayView line);
    void Apply(const QJsonObject& record);
    void ApplyAmended(QJsonObject record);
    void OnRunStarted(const QJsonObject& record);
    void OnRestored(const QJsonObject& record);
    void OnStep(const QString& strEvent, int nIndex, const QJsonObject& record);
    void OnTestEnded(const QString& strHow, const QJsonObject& record);
    void StopExposure(const QJsonObject& record);
    // The time of a record that ends a test: the last end of the run so far.
    void KeepTestEnd(const QJsonObject& record);
    void ReadCriterion(const QJsonObject& record);
    void ApplyRejudged(const QJsonArray& changes);
    void OnEut(const QString& strEvent, const QJsonObject& record);
    void OnObserved(KeptRun::Step& step, StepNotes& notes, const QJsonObject& record);
    void OnAllJudged(const QJsonObject& record);
    void OnDamagedLine();

    KeptRun& m_run;
    const Reading m_nReading;
    int m_nUnderWay = -1;
    int m_nLine = 0; // of the line read last, from 1
    QDateTime m_exposedSince; // while the step under way runs unpaused
    QHash<int, int> m_eutSteps; // the step of each observation of the EUT, by id
};
