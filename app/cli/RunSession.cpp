#include "app/cli/RunSession.h"

#include "app/cli/ExitCode.h"
#include "app/DataFolders.h"
#include "app/cli/RunEvent.h"
#include "data/BlockTerminationSignals.h"
#include "data/CDocFileResult.h"
#include "data/CKestrixDoc.h"
#include "data/LoadResult.h"
#include "records/JournalFolder.h"
#include "records/JournalRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace {

const QString kFirmwareUpdate = QStringLiteral("Firmware update is required.\nPlease consult the customer service center.");
const QString kLineNotOn = QStringLiteral("The EUT line could not be switched on.");
const QString kLostStopped = QStringLiteral("The KESTRIX answered again; its test is stopped.");
const QString kLostSilent = QStringLiteral("The KESTRIX did not answer again within %1 s: its test may still be running. "
                                           "Stop it on the instrument.")
                                .arg(CRunSequencer::kLostStopMs / 1000);

} // namespace

RunSession::RunSession(CKestrixDoc& doc, CTestProperty& header, const QString& strPath, Options options,
                       QTextStream& err)
    : m_doc(doc)
    , m_strPath(strPath)
    , m_options(options)
    , m_err(err)
    , m_operator(options.bAssumeYes, err)
    , m_record(doc, header)
{
    m_stopWait.setSingleShot(true);
    connect(&m_stopWait, &QTimer::timeout, this, &RunSession::StopPastTheSequencer);
    connect(&m_signals, &TerminationSignals::Received, this, &RunSession::OnSignal);
    connect(&m_operator, &TerminalOperator::Asked, this,
            [this](const QString& strText) { emit Event(RunEvent::Question(strText)); });
    connect(&m_operator, &TerminalOperator::Answered, this, &RunSession::OnAnswered);
    connect(&m_operator, &TerminalOperator::Told, this,
            [this](const QString& strText) { emit Event(RunEvent::Message(strText)); });
}

RunSession::~RunSession()
{
    if (m_pHashing)
        m_pHashing->wait();
    m_link.Post([&cntl = m_cntl] { cntl.Close(); });
}

int RunSession::Exec()
{
    m_doc.m_nCurrentStep = m_options.from.value_or(0);
    emit Event(RunEvent::Setting(QFileInfo(m_strPath).absoluteFilePath(), StepCount(), m_doc.m_nCurrentStep + 1));
    StartHashing();
    m_loop.exec();
    if (m_nRefused) {
        emit Event(RunEvent::RunEnded(EndName(*m_end)));
        return *m_nRefused;
    }
    // The sequencer's last word to the instrument is "CB", whatever it was doing.
    m_pSequencer.reset();
    m_record.End(EndCause());
    emit Event(RunEvent::RunEnded(EndName(m_end.value_or(End::Stopped))));
    return ExitStatus();
}

void RunSession::StartHashing()
{
    m_pHashing.reset(QThread::create([&doc = m_doc] {
        BlockTerminationSignals();
        doc.FileSha256();
    }));
    connect(m_pHashing.get(), &QThread::finished, this, &RunSession::OnHashed, Qt::QueuedConnection);
    m_pHashing->start();
}

// Then the unfinished run is offered, and the instrument searched as the
// program does at start-up; a signal meanwhile ends the session at once.
void RunSession::OnHashed()
{
    m_pHashing->wait(); // finished comes just before the thread's very end
    if (m_end)
        return;
    OfferRestore();
    if (m_end)
        return;
    m_link.Post(this, [&cntl = m_cntl] { return cntl.FindInstrument(); },
                [this](const CDiduzovIntl::Found& found) { OnFound(found); });
}

// As the program offers it when the file is opened: the newest unfinished
// run of the very same bytes, asked on the terminal unless told beforehand.
void RunSession::OfferRestore()
{
    if (m_restored)
        return;
    const JournalFolder journals(DataFolders::RunJournals());
    std::optional<KeptRun> run = journals.FindUnfinished(m_doc.m_strFilePath, m_doc.FileSha256());
    if (!run || run->m_nStepCount != StepCount())
        return NoteUnjudgedSteps();
    const QString strQuestion = run->RestoreQuestion();
    const bool bRestore = m_options.resume ? *m_options.resume : m_operator.Choose(strQuestion);
    if (m_end)
        return; // a signal cancelled the question: nothing is decided
    emit Event(RunEvent::Question(strQuestion));
    emit Event(RunEvent::Answer(strQuestion, bRestore));
    if (bRestore) {
        m_restored = std::move(run);
        return;
    }
    QString strError;
    if (!journals.SetAside(*run, QStringLiteral("not restored"), strError))
        m_err << "The unfinished run " << run->Name() << " could not be set aside: " << strError
              << "\nIt will be offered again.\n";
    NoteUnjudgedSteps();
}

void RunSession::NoteUnjudgedSteps() const
{
    if (m_doc.m_nCurrentStep > 0)
        m_err << "--from " << m_doc.m_nCurrentStep + 1 << ": the steps before step " << m_doc.m_nCurrentStep + 1
              << " are not run, and no earlier run of them is restored; they stay unjudged.\n";
}

// The setting must be made for the model found.
void RunSession::OnFound(const CDiduzovIntl::Found& found)
{
    if (m_end)
        return;
    if (!found.bFound) {
        m_err << found.NotFoundText() << '\n';
        return Refuse(End::NoInstrument, EXIT_NO_INSTRUMENT);
    }
    emit Event(RunEvent::InstrumentFound(found.nPort, found.strDevice, found.nMachineType.value_or(0)));
    if (found.nIdentity != CDiduzovIntl::IDENTITY_CURRENT)
        m_err << kFirmwareUpdate << '\n';
    if (m_doc.m_Setting.m_ulMachineType != uint32_t(found.nMachineType.value_or(0))) {
        m_err << CDocFileResult::Refused(LOAD_OTHER_MACHINE).m_strMessage << '\n';
        return Refuse(End::Refused, EXIT_OTHER_MACHINE);
    }
    m_found = found;
    StartSequencer();
}

void RunSession::StartSequencer()
{
    // The journal is told of every event first: what is told has reached the disk.
    if (!StartJournal())
        return;
    if (m_restored)
        GoOnFromRestored();
    m_pSequencer = std::make_unique<CRunSequencer>(m_doc, m_record, m_cntl, m_link, m_operator);
    const CRunSequencer* pSequencer = m_pSequencer.get();
    connect(pSequencer, &CRunSequencer::IdlePolled, this, &RunSession::OnReady, Qt::SingleShotConnection);
    connect(pSequencer, &CRunSequencer::LineOnEnded, this, &RunSession::OnLineOnEnded);
    connect(pSequencer, &CRunSequencer::StepStarted, this, [this](int nIndex) {
        m_nShownSeconds = -1;
        emit Event(RunEvent::StepStarted(m_doc.m_listExecData[size_t(nIndex)], nIndex, StepCount()));
    });
    connect(pSequencer, &CRunSequencer::StateChanged, this, &RunSession::OnStateChanged);
    connect(pSequencer, &CRunSequencer::TimesRead, this, &RunSession::OnTimesRead);
    connect(pSequencer, &CRunSequencer::StepEnded, this, &RunSession::OnStepEnded);
    connect(pSequencer, &CRunSequencer::RunEnded, this, &RunSession::OnRunEnded);
    connect(pSequencer, &CRunSequencer::LostLinkSettled, this, &RunSession::OnLostLinkSettled);
    m_pWatch = std::make_unique<EutWatch>(m_record, *m_pSequencer);
    connect(&m_record, &RunRecord::EutObserved, this, [this](const EutObservation& observation, const QString& strEvent) {
        emit Event(RunEvent::Eut(observation, strEvent));
    });
    connect(m_pWatch.get(), &EutWatch::PausedForEut, this,
            [this](const QString& strWhy) { emit Event(RunEvent::Message(strWhy)); });
    m_pSequencer->Open();
}

// A run whose journal cannot be started is refused, unless none is kept
// on purpose; a record lost later is told at once.
bool RunSession::StartJournal()
{
    m_record.SetCriterion(m_options.nCriterion);
    m_record.SetPort(m_options.strPort);
    if (!m_options.bJournal) {
        emit Event(RunEvent::Journal({}, false, QStringLiteral("--no-journal: nothing of this run is kept")));
        return true;
    }
    connect(&m_record, &RunRecord::WriteFailed, this,
            [this](const QString& strMessage) { emit Event(RunEvent::Journal(m_record.Name(), false, strMessage)); });
    if (m_record.StartJournal(DataFolders::RunJournals())) {
        emit Event(RunEvent::Journal(m_record.Name(), true, {}));
        m_record.SetOperator(m_options.strOperator);
        m_record.SetGenerator(RunAudit::GeneratorOf(m_found.nMachineType.value_or(0), m_found.strIdentityText,
                                                    m_found.strDevice));
        m_record.SetEquipment(m_options.equipment);
        for (const QString& strPhoto : m_options.photos) {
            if (QString strError; !m_record.AttachPhoto(strPhoto, QFileInfo(strPhoto).completeBaseName(), strError))
                m_err << "The photo " << strPhoto << " is not kept with the run: " << strError << '\n';
        }
        return true;
    }
    const QString strMessage = m_record.NotStartedMessage();
    emit Event(RunEvent::Journal({}, false, strMessage));
    m_err << strMessage << "\nThe test is not started; --no-journal runs it without a journal.\n";
    Refuse(End::Refused, EXIT_RECORD_INCOMPLETE);
    return false;
}

// The judgements of the unfinished run come into this one, which goes on
// from its step unless told another; the old run is ended as restored in this one.
void RunSession::GoOnFromRestored()
{
    m_record.Restore(*m_restored);
    if (m_options.from)
        m_doc.m_nCurrentStep = *m_options.from;
    emit Event(RunEvent::Restored(m_restored->Name(), m_restored->StepsDone(), StepCount(), m_doc.m_nCurrentStep));
    if (!m_record.HasJournal())
        return;
    QString strError;
    if (!JournalFolder(DataFolders::RunJournals())
             .SetAside(*m_restored, QStringLiteral("restored in %1").arg(m_record.Name()), strError))
        m_err << "The restored run " << m_restored->Name() << " could not be ended: " << strError << '\n';
}

// ---- before the run: as an operator would press LINE ON and START ----

// The first idle poll shows whether the instrument is there and ready.
void RunSession::OnReady(bool bAnswered)
{
    if (m_end)
        return;
    if (!bAnswered) {
        emit Event(RunEvent::Message(CRunSequencer::kCommunicationLost));
        Finish(End::CommunicationLost);
    } else if (m_options.bLineOn) {
        m_pSequencer->OnLineOn();
    } else {
        Start();
    }
}

void RunSession::OnLineOnEnded(bool bLineOn)
{
    if (m_end)
        return;
    if (!bLineOn) {
        emit Event(RunEvent::Message(kLineNotOn));
        Finish(End::CommunicationLost);
        return;
    }
    emit Event(RunEvent::Line(true));
    Start();
}

// The monitors watch the EUT from the run's START on.
void RunSession::Start()
{
    m_pWatch->StartMonitors(m_options.monitors);
    m_pSequencer->OnStart();
}

void RunSession::OnAnswered(const QString& strText, bool bConfirmed)
{
    emit Event(RunEvent::Answer(strText, bConfirmed));
    if (!bConfirmed)
        Finish(m_nSignals > 0 ? End::Stopped : End::Declined);
}

// ---- the run ----

// A pause and its end come from START or from the instrument's own panel.
void RunSession::OnStateChanged(RunState nFrom, RunState nTo)
{
    const int nStep = m_record.StepUnderWay();
    if (m_end || nStep < 0)
        return;
    if (nTo == RunState::Paused)
        emit Event(RunEvent::Paused(nStep, StepCount(), true));
    else if (nFrom == RunState::Paused && nTo == RunState::Running)
        emit Event(RunEvent::Paused(nStep, StepCount(), false));
}

// The run polls five times a second; the timer is told when it has moved.
void RunSession::OnTimesRead(int nIndex, int nSeconds, qint64 nRemaining)
{
    if (m_end || nIndex != m_record.StepUnderWay() || nSeconds == m_nShownSeconds)
        return;
    m_nShownSeconds = nSeconds;
    emit Event(RunEvent::Timer(nIndex, StepCount(), nSeconds, nRemaining));
}

void RunSession::OnStepEnded(int nIndex, CRunSequencer::RunEnd nHow, const QString& strText)
{
    const End nEnd = EndOf(nHow);
    TellStepEnded(nIndex, nEnd, nEnd == End::InstrumentError ? strText : QString());
}

// A step that ended normally has no reason to give.
void RunSession::TellStepEnded(int nIndex, End nHow, const QString& strError)
{
    if (m_end)
        return;
    const QString strReason = nHow == End::Completed ? QString() : EndName(nHow);
    emit Event(RunEvent::StepEnded(m_doc.m_listExecData[size_t(nIndex)], nIndex, StepCount(),
                                   m_record.Notes().value(nIndex).nObserved, strReason, strError));
}

// A lost instrument is sent "CB" until it answers or the sequencer gives up:
// the session leaves only then.
void RunSession::OnRunEnded(CRunSequencer::RunEnd nHow)
{
    if (nHow == CRunSequencer::RunEnd::CommunicationLost)
        m_bLostWait = true;
    else
        Finish(EndOf(nHow));
}

// Whether the test was still running when the instrument answered, or a
// "CB" sent into the silence had stopped it already, the journal tells.
void RunSession::OnLostLinkSettled(bool bAnswered)
{
    m_bLostWait = false;
    emit Event(RunEvent::Message(bAnswered ? kLostStopped : kLostSilent));
    Finish(End::CommunicationLost);
}

// ---- the end ----

// The first signal stops the test as STOP does; a second one, or a stop that
// does not end in time, sends "CB" itself and leaves.
void RunSession::OnSignal(int nSignal)
{
    if (m_end && m_nSignals == 0)
        return;
    emit Event(RunEvent::Signal(nSignal));
    if (m_nSignals == 0)
        m_nFirstSignal = nSignal;
    if (++m_nSignals > 1) {
        m_bAbandoned = true;
        StopPastTheSequencer();
        return;
    }
    Stop();
}

void RunSession::StopForLostOutput(const QString& strReason)
{
    if (!m_strOutputLost.isEmpty())
        return;
    m_strOutputLost = QStringLiteral("output lost: %1").arg(strReason);
    Stop();
}

QString RunSession::EndCause() const
{
    if (m_nSignals > 0)
        return TerminationSignals::Name(m_nFirstSignal);
    return m_strOutputLost.isEmpty() ? JournalRecords::kCauseClosed : m_strOutputLost;
}

void RunSession::Stop()
{
    if (m_end)
        return;
    if (!m_pSequencer)
        return Finish(End::Stopped); // still searching: nothing starts
    if (m_bLostWait)
        return; // "CB" is being sent to the lost instrument; it ends by itself
    switch (m_pSequencer->RequestStop()) {
    case CRunSequencer::StopRequest::Stopping:
    case CRunSequencer::StopRequest::EndsByItself:
        m_stopWait.start(kStopWaitMs);
        return;
    case CRunSequencer::StopRequest::NothingRuns:
        m_operator.CancelQuestions();
        return Finish(End::Stopped);
    }
}

void RunSession::StopPastTheSequencer()
{
    if (m_pSequencer)
        m_link.Post([&cntl = m_cntl] { cntl.StopTest(); });
    Finish(End::Stopped);
}

// Refused before anything was started.
void RunSession::Refuse(End nHow, int nExit)
{
    m_nRefused = nExit;
    m_end = nHow;
    m_loop.exit();
}

// A step still under way ends as stopped: it keeps its judgement.
void RunSession::Finish(End nHow)
{
    if (m_end)
        return;
    if (m_record.TestUnderWay())
        TellStepEnded(m_record.StepUnderWay(), End::Stopped, {});
    m_end = nHow;
    m_stopWait.stop();
    m_loop.exit();
}

RunSession::End RunSession::EndOf(CRunSequencer::RunEnd nHow)
{
    switch (nHow) {
    case CRunSequencer::RunEnd::Completed:
        return End::Completed;
    case CRunSequencer::RunEnd::Stopped:
        break;
    case CRunSequencer::RunEnd::InstrumentError:
        return End::InstrumentError;
    case CRunSequencer::RunEnd::CommunicationLost:
        return End::CommunicationLost;
    case CRunSequencer::RunEnd::NotLoaded:
        return End::NotLoaded;
    }
    return End::Stopped;
}

QString RunSession::EndName(End nHow)
{
    switch (nHow) {
    case End::Completed:
        return QStringLiteral("completed");
    case End::Stopped:
        break;
    case End::Declined:
        return QStringLiteral("declined");
    case End::InstrumentError:
        return QStringLiteral("instrument-error");
    case End::CommunicationLost:
        return QStringLiteral("communication-lost");
    case End::NotLoaded:
        return QStringLiteral("step-not-loaded");
    case End::NoInstrument:
        return QStringLiteral("no-instrument");
    case End::Refused:
        return QStringLiteral("refused");
    }
    return QStringLiteral("stopped");
}

// 0 only for a run that completed with its whole record and no step
// failed, whatever the steps before its first one hold. A signal stops what
// it finds running; a run that completed all the same counts as completed.
int RunSession::ExitStatus() const
{
    if (!m_strOutputLost.isEmpty())
        return EXIT_FILE_ERROR;
    const End nEnd = m_end.value_or(End::Stopped);
    if (nEnd == End::Completed) {
        if (m_record.IsIncomplete())
            return EXIT_RECORD_INCOMPLETE;
        const bool bFailed = std::any_of(m_doc.m_listExecData.cbegin(), m_doc.m_listExecData.cend(),
                                         [](const CExecData& step) { return step.m_nResult == RESULT_FAIL; });
        return bFailed ? EXIT_STEPS_FAILED : EXIT_OK;
    }
    if (m_nSignals > 0)
        return EXIT_TEST_STOPPED;
    switch (nEnd) {
    case End::Completed:
        return EXIT_OK;
    case End::Stopped:
    case End::Declined:
        break;
    case End::InstrumentError:
        return EXIT_INSTRUMENT_ERROR;
    case End::CommunicationLost:
    case End::NotLoaded:
        return EXIT_LINK_LOST;
    case End::NoInstrument:
        return EXIT_NO_INSTRUMENT;
    case End::Refused:
        return EXIT_OTHER_MACHINE;
    }
    return EXIT_TEST_STOPPED;
}

int RunSession::StepCount() const
{
    return int(m_doc.m_listExecData.size());
}
