#pragma once

#include "records/RunAudit.h"
#include "records/StepNotes.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <string>

class CKestrixDoc;
class CTestProperty;
class JournalWriter;
class KeptRun;
class RunClock;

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

    // Who changes a step's record, and why. Until the run is released the
    // change is the operator's unless strBy names another person, and needs
    // no reason; after it, the change is an amendment and needs both.
    struct Amender {
        QString strBy; // a person of the lab's list
        QString strReason;
    };

    RunRecord(CKestrixDoc& doc, CTestProperty& header, QObject* pParent = nullptr);
    ~RunRecord() override;

    // Starts the run's journal in strFolder; false, with ErrorString, when it
    // cannot be made or its start does not reach the disk: the run then has none.
    bool StartJournal(const QString& strFolder);
    // The clock the run's times and durations are read from; the system's
    // unless a test puts its own behind it.
    void UseClock(RunClock& clock) { m_pClock = &clock; }
    bool HasJournal() const { return m_pJournal != nullptr; }
    QString ErrorString() const { return m_strError; }
    // What the operator is told when no journal could be started.
    QString NotStartedMessage() const;
    // A record of the run could not be written: the journal misses it.
    bool IsIncomplete() const { return m_bIncomplete; }
    // The journal's file name without its suffix; empty when there is none.
    QString Name() const;

    // Adds to the journal of the kept run, finished or not, whose document
    // this record holds: its criterion and notes as it left them. False, with
    // ErrorString, when the journal cannot be written (a run still writes it).
    bool ContinueJournal(const KeptRun& run);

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
    // A step that ended normally passes; with a criterion it is judged by
    // the rule, observed "a" when nothing else was observed.
    void StepEnded(int nIndex);
    void TestEnded(int nIndex, TestEnd nHow, const QString& strText = {}, bool bEutFailed = false);
    // The instrument answered again after the run was lost; bStopped: it was
    // still running and has been stopped.
    void LinkReturned(bool bStopped);
    // It did not answer again before the run gave up sending it "CB".
    void LinkNotReturned();

    // The exposure and the instrument's errors of the steps that ran.
    const RunNotes& Notes() const { return m_notes; }
    // Whether step nIndex ran to its end.
    bool StepDone(int nIndex) const { return m_doneSteps.contains(nIndex); }
    // How the last test ended ("not started" before one did).
    QString LastOutcome() const { return QString::fromStdString(m_lastOutcome); }
    // When the last test ended; invalid before one did.
    QDateTime LastTestEnd() const { return m_lastTestEnd; }
    // The interrupted run that this one goes on from; empty for none.
    QString RestoredFrom() const { return m_strRestoredFrom; }

    // What is seen on the EUT, by the operator or by a monitor: opened at
    // once in the step under way (or the last one started), described and
    // closed later. Its id, -1 when no step has started yet. The observations
    // of a step that ends without a class suggest one.
    int OpenEutObservation(const QString& strSource, const QString& strText);
    void DescribeEutObservation(int nId, const QString& strText);
    void CloseEutObservation(int nId);
    void MarkEutReset(int nId);
    // Step nStep has started: what is still open goes on in it too (under
    // an id of its own, closed and described with the first).
    void ContinueEutObservations(int nStep);
    const EutObservation* FindEutObservation(int nId) const;

    // The port of a test plan that the run tests, named in every record.
    void SetPort(const QString& strPort) { m_strPort = strPort; }

    // The required criterion of the run; with one, a step's result follows
    // the decision rule from what was observed of it. Once a step has
    // started, a new criterion is a change of the run that judges every step
    // again by the rule (an amendment once released: false without amender).
    PerformanceCriteria::Criterion RequiredCriterion() const { return m_criterion; }
    bool SetCriterion(PerformanceCriteria::Criterion nCriterion, const Amender& amender = {});
    bool CriterionAmends(PerformanceCriteria::Criterion nCriterion) const;
    // The result the rule gives a step, RESULT_NONE without a criterion or an observation.
    int RuleResult(int nIndex) const;
    // Whether judging the step nResult departs from the rule, and so needs a reason.
    bool IsOverride(int nIndex, int nResult) const;

    // Who performed the run, the generator as it answered and the other
    // equipment used, as they are when the run starts; each kept in the
    // journal when it changes.
    void SetOperator(const QString& strName);
    void SetGenerator(const RunAudit::Generator& generator);
    void SetEquipment(const QList<EquipmentRegister::Item>& items);
    // Keeps the picture strPath of the test set-up with the run (see
    // SetUpPhoto); false, with the reason, when it cannot be kept.
    bool AttachPhoto(const QString& strPath, const QString& strCaption, QString& strError);
    // The folder the run's photos are kept in; empty for a run without a journal.
    QString PhotoFolder() const;
    const RunAudit& Audit() const { return m_audit; }

    // Approved, or its first report document issued: a change now is an amendment.
    bool IsReleased() const { return m_audit.IsReleased(); }

    // The operator's observations and judgements. An observation judges the
    // step by the rule when a criterion is set; a result against the rule
    // is kept with its reason (strReason). Every change records who, when,
    // and each field's old and new value; after the run's end it is written
    // as an amendment record, which keeps the journal sealed. A change of a
    // released run is refused (false, nothing written) without amender's
    // name and reason; a change that changes nothing is not recorded.
    bool Observe(int nIndex, PerformanceCriteria::Observed nObserved, const QString& strEffect,
                 std::optional<double> effectSeconds, const Amender& amender = {});
    bool Judge(int nIndex, int nResult, const QString& strComment, const QString& strReason = {},
               const Amender& amender = {});
    // Every step nResult; with a class, every step observed so (and judged
    // by the rule when a criterion is set).
    bool JudgeAll(int nResult, PerformanceCriteria::Observed nObserved = PerformanceCriteria::Observed::None,
                  const Amender& amender = {});
    bool DeleteComments(const Amender& amender = {});
    // Whether the change of Judge, Observe, JudgeAll or DeleteComments with
    // these values would be an amendment: ask amender before making it.
    bool JudgeAmends(int nIndex, int nResult, const QString& strComment, const QString& strReason = {}) const;
    bool ObserveAmends(int nIndex, PerformanceCriteria::Observed nObserved, const QString& strEffect,
                       std::optional<double> effectSeconds) const;
    bool JudgeAllAmends(int nResult, PerformanceCriteria::Observed nObserved) const;
    bool DeleteCommentsAmends() const;
    // Whether Observe or Judge with these values changes anything of the step.
    bool ObserveChangesStep(int nIndex, PerformanceCriteria::Observed nObserved, const QString& strEffect,
                            std::optional<double> effectSeconds) const;
    bool JudgeChangesStep(int nIndex, int nResult, const QString& strComment, const QString& strReason = {}) const;

    // Approves the ended run by strBy, who is not its operator: the record
    // names the seal approved. False, with the reason, otherwise.
    bool Approve(const QString& strBy, QString& strError);
    // Records in the journal that the report document strNumber was issued,
    // superseding strSupersedes (empty for none) because of strReason (empty: not told); it changes no seal and
    // voids no approval. False, with the reason, when it is not written.
    bool IssueReport(const QString& strNumber, const QString& strSupersedes, const QString& strReason, QString& strError);
    // The journal's seal once the run has ended; empty before.
    QByteArray Seal() const;
    // The seal, "unsealed" before the run's end, or "no journal".
    QString SealText() const;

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
    // An observation of the EUT was opened, described, closed or marked
    // (strEvent: the journal's name of what happened to it).
    void EutObserved(const EutObservation& observation, const QString& strEvent);
    // A record did not reach the disk, so the journal is incomplete; said once.
    void WriteFailed(const QString& strMessage);

private:
    void Write(QJsonObject record);
    // After a record of strEvent was written: the journal's seal when it seals.
    void KeepSeal(const QString& strEvent);
    // Writes record, as an amendment when changes touch an ended step;
    // false, writing nothing, when an amendment lacks its amender.
    bool WriteChange(QJsonObject record, const QJsonArray& changes, const Amender& amender);
    bool Amends(const QJsonArray& changes) const;
    const char* HowEnded() const;
    QJsonArray JudgeChanges(int nIndex, int nResult, const QString& strComment, const QString& strReason) const;
    QJsonArray ObserveChanges(int nIndex, PerformanceCriteria::Observed nObserved, const QString& strEffect,
                              std::optional<double> effectSeconds) const;
    QJsonArray JudgeAllChanges(int nResult, PerformanceCriteria::Observed nObserved) const;
    QJsonArray DeleteCommentsChanges() const;
    QJsonArray CriterionChanges(PerformanceCriteria::Criterion nCriterion) const;
    // Puts the class and result changes of a re-judgement into the steps.
    void ApplyRejudged(const QJsonArray& changes);
    bool RunHasEnded() const { return m_bEnded || m_bRunEnded; }
    QList<QJsonObject> StartRecords() const;
    void SetResult(int nIndex, int nResult);
    EutObservation* EutObservationOf(int nId);
    void WriteEut(const QString& strEvent, const EutObservation& observation, QJsonObject record = {});
    int OpenEutIn(int nStep, EutObservation observation, QJsonObject record);
    QList<int> EutChain(int nId) const;
    // The burst on the step under way stops counting as exposure now; the
    // record that says so carries the time it ran.
    void StopExposure(QJsonObject& record);

    CKestrixDoc& m_doc;
    CTestProperty& m_header;
    std::unique_ptr<JournalWriter> m_pJournal;
    QString m_strError;
    QString m_strPort;
    std::string m_lastOutcome; // how the last test ended; plain, for the way out of exit()
    int m_nUnderWay = -1;
    RunNotes m_notes;
    PerformanceCriteria::Criterion m_criterion = PerformanceCriteria::Criterion::None;
    RunClock* m_pClock;
    qint64 m_nExposedSinceMs = -1; // steady; while the step under way runs unpaused
    int m_nLastStarted = -1;
    qint64 m_nLastStartedMs = 0;
    QHash<int, int> m_eutSteps;       // the step of each observation, by id
    QHash<int, qint64> m_eutOpenedAtMs; // steady, by id
    QHash<int, int> m_eutContinued;   // the id that continues an observation in a later step
    int m_nNextEutId = 1;
    bool m_bAnyStarted = false;
    bool m_bResultsExist = false;
    bool m_bEnded = false;
    bool m_bIncomplete = false;
    bool m_bRunEnded = false; // the kept run this record continues had ended
    QSet<int> m_endedSteps;
    QSet<int> m_doneSteps; // ran to their end
    QDateTime m_lastTestEnd;
    QString m_strRestoredFrom;
    RunAudit m_audit;
    QByteArray m_seal; // the hash of the record that sealed the journal last
    bool m_bSealedAtExit = false; // by the end written on the way out, which keeps no hash
};
