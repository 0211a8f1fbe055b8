#pragma once

#include "run/CRunSequencer.h"

#include <QObject>
#include <QString>
#include <memory>

class CKestrixDoc;
class CTestProperty;
class KeptRun;
class JournalWriter;

// Keeps the journal of one run of a document's steps, as it happens: the
// start with the setting file, its bytes and the header, every step started
// and ended, the end of each test, the operator's judgements and comments,
// and how the run ended. It follows the run sequencer's signals; the
// judgements come from whoever edits them. It stamps the header's date and
// time with the run's first confirmed start.
class JournalRecorder : public QObject
{
    Q_OBJECT

public:
    // Starts a new journal in strFolder; when that fails, IsOpen is false,
    // ErrorString says why and the run goes on without one.
    JournalRecorder(const QString& strFolder, const CKestrixDoc& doc, CTestProperty& header,
                    QObject* pParent = nullptr);
    ~JournalRecorder() override;

    bool IsOpen() const { return m_pJournal != nullptr; }
    QString ErrorString() const { return m_strError; }
    // What the operator is told when no journal could be started.
    QString NotStartedMessage() const;
    // The journal's file name without its suffix; empty when none is open.
    QString Name() const;

    void Follow(const CRunSequencer& sequencer);

    // The run goes on from an unfinished one: its judgements, comments,
    // step to go on from and first start.
    void Restored(const KeptRun& run);
    void Judged(int nIndex);
    void AllJudged(int nResult);
    void CommentsDeleted();

    // A step has started and its test has not ended.
    bool TestUnderWay() const { return m_bTestUnderWay; }
    bool IsEnded() const { return m_bEnded; }
    // The last record: how the run ended ("stopped" while a test was under
    // way, else how its last test ended) and strCause, what ended it. Nothing
    // is written after it.
    void End(const QString& strCause);

signals:
    // A record did not reach the disk; said once.
    void WriteFailed(const QString& strMessage);

private:
    void OnStepStarted(int nIndex);
    void OnStepEnded(int nIndex);
    void OnRunEnded(CRunSequencer::RunEnd nHow, const QString& strText);
    void Write(QJsonObject record);

    const CKestrixDoc& m_doc;
    CTestProperty& m_header;
    QString m_strError; // before the journal, whose making fills it
    std::unique_ptr<JournalWriter> m_pJournal;
    bool m_bTestUnderWay = false;
    QString m_strLastOutcome;
    bool m_bEnded = false;
    bool m_bFailureTold = false;
};
