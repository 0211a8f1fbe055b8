#pragma once

#include "records/StepNotes.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <string>

class CKestrixDoc;
class CTestProperty;
class JournalWriter;
class KeptRun;

// The record of one run of a document's steps, and its only writer: the
// steps' judgements and comments, which step is under way, and the run's
// journal. Every change is journaled first (written and synced), then put
// into the document's steps, then told by a signal, so the step list, the
// report and the journal never disagree. It stamps the header's date and
// time with the run's first confirmed start.
class RunRecord : public QObject
{
    Q_OBJECT

public:
    // How the test of a step ended, when it did not end normally or was the last.
    enum class TestEnd { Completed, Stopped, InstrumentError, CommunicationLost, NotLoaded };

    RunRecord(CKestrixDoc& doc, CTestProperty& header, QObject* pParent = nullptr);
    ~RunRecord() override;

    // Starts the run's journal in strFolder; false, with ErrorString, when it
    // cannot be made or its start does not reach the disk: the run then has none.
    bool StartJournal(const QString& strFolder);
    bool HasJournal() const { return m_pJournal != nullptr; }
    QString ErrorString() const { return m_strError; }
    // What the operator is told when no journal could be started.
    QString NotStartedMessage() const;
    // A record of the run could not be written: the journal misses it.
    bool IsIncomplete() const { return m_bIncomplete; }
    // The journal's file name without its suffix; empty when there is none.
    QString Name() const;

    // The run goes on from an unfinished one: its judgements, comments, step
    // to go on from and first start come into the document's steps.
    void Restore(const KeptRun& run);

    // The run: a step was started, paused, resumed, ended normally with its
    // judgement, or its test ended otherwise (nIndex is the step whose test
    // ended). An instrument error is kept as the step's note; the EUT's fail
    // input judges the step FAIL with the error as its comment.
    void StepStarted(int nIndex);
    void Paused(int nIndex);
    void Resumed(int nIndex);
    void StepEnded(int nIndex, int nResult);
    void TestEnded(int nIndex, TestEnd nHow, const QString& strText = {}, bool bEutFailed = false);
    // The instrument answered again after the run was lost; bStopped: it was
    // still running and has been stopped.
    void LinkReturned(bool bStopped);

    // The exposure and the instrument's errors of the steps that ran.
    const RunNotes& Notes() const { return m_notes; }

    // The operator's judgements.
    void Judge(int nIndex, int nResult, const QString& strComment);
    void JudgeAll(int nResult);
    void DeleteComments();

    // The step whose test is under way: started, not ended; -1 for none.
    int StepUnderWay() const { return m_nUnderWay; }
    bool TestUnderWay() const { return m_nUnderWay >= 0; }
    // A step was started in this run.
    bool AnyStarted() const { return m_bAnyStarted; }
    // A run was confirmed or a judgement entered since the last report.
    bool ResultsExist() const { return m_bResultsExist; }
    // The report holding the results was written.
    void Reported() { m_bResultsExist = false; }

    bool IsEnded() const { return m_bEnded; }
    // The last record: how the run ended ("stopped" while a test was under
    // way, else how its last test ended) and strCause, what ended it.
    // Nothing is recorded after it.
    void End(const QString& strCause);
    // The same on the way out of exit(), with plain system calls only; szCause
    // is plain ASCII.
    void EndAtExit(const char* szCause);

signals:
    void StepChanged(int nIndex);
    void AllStepsChanged();
    // A record did not reach the disk, so the journal is incomplete; said once.
    void WriteFailed(const QString& strMessage);

private:
    void Write(QJsonObject record);
    QList<QJsonObject> StartRecords() const;
    // The burst on the step under way stops counting as exposure at now.
    void StopExposure(const QDateTime& now);

    CKestrixDoc& m_doc;
    CTestProperty& m_header;
    std::unique_ptr<JournalWriter> m_pJournal;
    QString m_strError;
    std::string m_lastOutcome; // how the last test ended; plain, for the way out of exit()
    int m_nUnderWay = -1;
    RunNotes m_notes;
    QDateTime m_exposedSince; // while the step under way runs unpaused
    bool m_bAnyStarted = false;
    bool m_bResultsExist = false;
    bool m_bEnded = false;
    bool m_bIncomplete = false;
};
