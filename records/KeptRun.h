#pragma once

#include "records/CTestProperty.h"
#include "records/JournalChain.h"
#include "records/RunAudit.h"
#include "records/KeptSteps.h"
#include "records/StepNotes.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

class CKestrixDoc;

// A run as its journal tells it (JournalReader reads it): the setting file
// and the bytes it ran, the header, and for every step its judgement, its
// comment and whether it ran to its end; the step to go on from, and how the
// run ended, if it did.
class KeptRun
{
public:
    using Step = KeptSteps::Step;

    // The journal's file name without its suffix: what kestrix-cli calls the run.
    QString Name() const;
    // It holds the start of a run.
    bool IsRun() const { return m_nStepCount >= 0; }
    // Started, never ended, nobody writes it any more (a crash or a kill),
    // and worth going on from: its record is whole and its test did not complete.
    bool IsUnfinished() const;
    // Its lock is held by a process that is not its writer: nobody writes it,
    // yet a take-over is needed to end it.
    bool IsHeld() const { return m_nHolderPid != 0 && !m_bLive; }
    // It ran exactly these bytes of this file.
    bool Ran(const QString& strFile, const QByteArray& fileSha256) const;
    int StepsDone() const { return m_steps.Done(); }
    // "unfinished", "running", "record incomplete", or how it ended, and why
    // when not closed; damaged records are told after it, then its approval
    // when it was voided.
    QString Outcome() const;
    // How its test ended, as its report tells it and the live run would:
    // what its end recorded, without what ended it, or how it stands
    // ("unfinished", ...) when it has no end.
    QString TestEnding() const;
    // "sealed HEX", "unsealed", "record does not verify (line N: WHY)" or
    // "no chain (written before records were sealed)".
    QString SealText() const;
    // Why a photo of the set-up kept with the run no longer is the one its
    // journal attached (changed or gone); empty when every one is.
    QString PhotoProblem() const;

    // What the operator is asked before the run is restored: going on from
    // it, and taking it over when another process holds it.
    QString RestoreQuestion() const;

    // Puts the judgements, the comments and the step to go on from into the
    // document's steps, which must be those of the run's setting.
    void ApplyTo(CKestrixDoc& doc) const;
    // The document of the run: its setting, its steps and their judgements;
    // none, with the reason, when the journal holds no setting to read.
    std::optional<CKestrixDoc> MakeDocument(QString& strError) const;

    QString m_strPath;
    QString m_strError; // why the journal could not be read at all
    QString m_strSettingFile;  // empty for a setting that matched no file
    QByteArray m_fileSha256;   // of the setting file's bytes; empty as above
    QByteArray m_settingBytes; // the setting as the program saves it, without steps
    int m_nStepCount = -1;
    CTestProperty m_header; // m_timeTest: the first confirmed start, 0 before
    QDateTime m_started;
    QDateTime m_testEnded;     // when its last test ended; invalid before one did
    QString m_strRestoredFrom; // the interrupted run it goes on from
    KeptSteps m_steps;
    RunNotes m_notes; // exposure, instrument errors and observations of the steps
    PerformanceCriteria::Criterion m_criterion = PerformanceCriteria::Criterion::None;
    int m_nResumeStep = 0; // index of the step to go on from
    bool m_bTestUnderWay = false;
    QString m_strLastOutcome; // how the last test of the run ended
    bool m_bEnded = false;
    QString m_strHow;
    QString m_strCause;
    bool m_bLive = false;       // its writer still writes it
    qint64 m_nWriterPid = 0;    // the process that started it; 0 when the journal does not say
    qint64 m_nHolderPid = 0;    // the process holding its lock, where the system tells
    bool m_bIncomplete = false; // records could not be written
    int m_nSkipped = 0;         // records that failed their check, and a damaged tail
    JournalChain m_chain;       // how its records hold together, and its seal
    RunAudit m_audit;           // who performed, with what, amendments, approval
    QSet<int> m_endedSteps;     // steps whose test ended: a change to them is an amendment

private:
    bool LastTestCompleted() const;
};
