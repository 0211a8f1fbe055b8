#include "app/cli/RunSession.h"

#include "app/cli/ExitCode.h"
#include "app/DataFolders.h"
#include "app/cli/RunEvent.h"
#include "data/CDocFileResult.h"
#include "data/CKestrixDoc.h"
#include "data/LoadResult.h"
#include "run/JournalRecorder.h"
#include "records/JournalRecords.h"

#include <QFileInfo>

namespace {

const QString kFirmwareUpdate = QStringLiteral("Firmware update is required.\nPlease consult the customer service center.");
const QString kLineNotOn = QStringLiteral("The EUT line could not be switched on.");

} // namespace

RunSession::RunSession(CKestrixDoc& doc, CTestProperty& header, const QString& strPath, Options options,
                       QTextStream& err)
    : m_doc(doc)
    , m_header(header)
    , m_strPath(strPath)
    , m_options(options)
    , m_err(err)
    , m_operator(options.bAssumeYes, err)
{
    m_stopWait.setSingleShot(true);
    connect(&m_stopWait, &QTimer::timeout, this, &RunSession::StopPastTheSequencer);
    connect(&m_signals, &TerminationSignals::Received, this, &RunSession::OnSignal);
    connect(&m_operator, &TerminalOperator::Answered, this, &RunSession::OnAnswered);
    connect(&m_operator, &TerminalOperator::Told, this,
            [this](const QString& strText) { emit Event(RunEvent::Message(strText)); });
}

RunSession::~RunSession()
{
    m_link.Post([&cntl = m_cntl] { cntl.Close(); });
}

int RunSession::Exec()
{
    emit Event(RunEvent::Setting(QFileInfo(m_strPath).absoluteFilePath(), StepCount(), m_doc.m_nCurrentStep + 1));
    if (const std::optional<int> nRefused = FindInstrument())
        return *nRefused;
    if (m_nSignals == 0) {
        StartSequencer();
        m_loop.exec();
    }
    Finish(End::Stopped); // when a signal came during the search
    // The sequencer's last word to the instrument is "CB", whatever it was doing.
    m_pSequencer.reset();
    if (m_pRecorder)
        m_pRecorder->End(m_nSignals > 0 ? TerminationSignals::Name(m_nFirstSignal) : JournalRecords::kCauseClosed);
    emit Event(RunEvent::RunEnded(HowName()));
    return ExitStatus();
}

// Searches as the program does at start-up. The setting must be made for the
// model found.
std::optional<int> RunSession::FindInstrument()
{
    struct Found {
        bool bFound = false;
        int nIdentity = CDiduzovIntl::IDENTITY_OLD;
        int nMachineType = 0;
        int nPort = 0;
        QString strDevice;
    };
    const Found found = m_link.Run([&cntl = m_cntl] {
        Found found;
        found.bFound = cntl.SearchInstrument();
        if (!found.bFound)
            return found;
        found.nIdentity = cntl.GetIdentity();
        if (found.nIdentity == CDiduzovIntl::IDENTITY_CURRENT)
            cntl.QueryMachineType(&found.nMachineType);
        found.nPort = cntl.PortNumber();
        found.strDevice = cntl.DevicePath();
        return found;
    });
    if (!found.bFound) {
        m_err << "No instrument found.\n";
        return EXIT_NO_INSTRUMENT;
    }
    emit Event(RunEvent::InstrumentFound(found.nPort, found.strDevice, found.nMachineType));
    if (found.nIdentity != CDiduzovIntl::IDENTITY_CURRENT)
        m_err << kFirmwareUpdate << '\n';
    if (m_doc.m_Setting.m_ulMachineType != uint32_t(found.nMachineType)) {
        m_err << CDocFileResult::Refused(LOAD_OTHER_MACHINE).m_strMessage << '\n';
        return EXIT_OTHER_MACHINE;
    }
    return std::nullopt;
}

void RunSession::StartSequencer()
{
    m_nPhase = Phase::Preparing;
    m_pSequencer = std::make_unique<CRunSequencer>(m_doc, m_cntl, m_link, m_operator);
    // The journal hears of every event first: what is told has reached the disk.
    StartJournal();
    const CRunSequencer* pSequencer = m_pSequencer.get();
    connect(pSequencer, &CRunSequencer::IdlePolled, this, &RunSession::OnIdlePolled);
    connect(pSequencer, &CRunSequencer::LineOnEnded, this, &RunSession::OnLineOnEnded);
    connect(pSequencer, &CRunSequencer::StepStarted, this, &RunSession::OnStepStarted);
    connect(pSequencer, &CRunSequencer::TimesRead, this, &RunSession::OnTimesRead);
    connect(pSequencer, &CRunSequencer::StepEnded, this, &RunSession::OnStepEnded);
    connect(pSequencer, &CRunSequencer::RunEnded, this, &RunSession::OnRunEnded);
    connect(pSequencer, &CRunSequencer::ViewChanged, this, &RunSession::OnViewChanged);
    m_pSequencer->Open();
}

// A journal that cannot be made is told, and the run goes on without it.
void RunSession::StartJournal()
{
    m_pRecorder = std::make_unique<JournalRecorder>(DataFolders::RunJournals(), m_doc, m_header);
    connect(m_pRecorder.get(), &JournalRecorder::WriteFailed, this,
            [this](const QString& strMessage) { emit Event(RunEvent::Message(strMessage)); });
    if (!m_pRecorder->IsOpen()) {
        m_err << m_pRecorder->NotStartedMessage() << '\n';
        m_pRecorder.reset();
        return;
    }
    m_pRecorder->Follow(*m_pSequencer);
}

// ---- before the run: as an operator would press LINE ON and START ----

// The first answered idle poll shows the instrument ready: no test runs on it.
void RunSession::OnIdlePolled(bool bAnswered)
{
    if (m_nPhase != Phase::Preparing)
        return;
    if (!bAnswered) {
        emit Event(RunEvent::Message(CRunSequencer::kCommunicationLost));
        Finish(End::CommunicationLost);
    } else if (m_options.bLineOn && !m_bLineOnDone) {
        m_pSequencer->OnLineOn(); // ignored while a LINE ON is under way
    } else {
        m_pSequencer->OnStart();
    }
}

void RunSession::OnLineOnEnded(bool bLineOn)
{
    if (m_nPhase != Phase::Preparing)
        return;
    if (!bLineOn) {
        emit Event(RunEvent::Message(kLineNotOn));
        Finish(End::CommunicationLost);
        return;
    }
    m_bLineOnDone = true;
    emit Event(RunEvent::Line(true));
    m_pSequencer->OnStart();
}

void RunSession::OnAnswered(const QString& strText, bool bConfirmed)
{
    emit Event(RunEvent::Question(strText, bConfirmed));
    if (!bConfirmed)
        Finish(m_nSignals > 0 ? End::Stopped : End::Declined);
}

// ---- the run ----

void RunSession::OnStepStarted(int nIndex)
{
    if (m_nPhase == Phase::Ended)
        return;
    m_nPhase = Phase::Running;
    m_bStarted = true;
    m_nRunningStep = nIndex;
    m_nShownSeconds = -1;
    emit Event(RunEvent::StepStarted(m_doc.m_listExecData[size_t(nIndex)], nIndex, StepCount()));
}

// The run polls five times a second; the timer is told when it has moved.
void RunSession::OnTimesRead(int nIndex, int nSeconds, qint64 nRemaining)
{
    if (m_nPhase != Phase::Running || nIndex != m_nRunningStep || nSeconds == m_nShownSeconds)
        return;
    m_nShownSeconds = nSeconds;
    emit Event(RunEvent::Timer(nIndex, StepCount(), nSeconds, nRemaining));
}

void RunSession::OnStepEnded(int nIndex)
{
    if (m_nPhase != Phase::Running)
        return;
    m_nRunningStep = -1;
    emit Event(RunEvent::StepEnded(m_doc.m_listExecData[size_t(nIndex)], nIndex, StepCount()));
}

void RunSession::OnRunEnded(CRunSequencer::RunEnd nHow)
{
    switch (nHow) {
    case CRunSequencer::RunEnd::Completed:
        return Finish(End::Completed);
    case CRunSequencer::RunEnd::Stopped:
        return Finish(End::Stopped);
    case CRunSequencer::RunEnd::InstrumentError:
        return Finish(End::InstrumentError);
    case CRunSequencer::RunEnd::CommunicationLost:
        return Finish(End::CommunicationLost);
    }
}

// A pause and its end come from the instrument's own panel.
void RunSession::OnViewChanged()
{
    const CRunSequencer::View& view = m_pSequencer->GetView();
    if (m_nPhase != Phase::Running || m_nRunningStep < 0 || !view.bStopEnabled || view.bPauseShown == m_bPaused)
        return;
    m_bPaused = view.bPauseShown;
    emit Event(RunEvent::Paused(m_nRunningStep, StepCount(), m_bPaused));
}

// ---- the end ----

// The first signal stops the test as STOP does; a second one, or a stop that
// does not end in time, sends "CB" itself and leaves.
void RunSession::OnSignal(int nSignal)
{
    if (m_nPhase == Phase::Ended && m_nSignals == 0)
        return;
    emit Event(RunEvent::Signal(nSignal));
    if (m_nSignals == 0)
        m_nFirstSignal = nSignal;
    if (++m_nSignals > 1) {
        m_bAbandoned = true;
        StopPastTheSequencer();
        return;
    }
    switch (m_nPhase) {
    case Phase::Searching: // nothing starts once the search is over
    case Phase::Ended:
        return;
    case Phase::Preparing:
        m_operator.CancelQuestions();
        return Finish(End::Stopped);
    case Phase::Running:
        m_pSequencer->OnStop();
        m_stopWait.start(kStopWaitMs);
        return;
    }
}

void RunSession::StopPastTheSequencer()
{
    if (m_pSequencer)
        m_link.Post([&cntl = m_cntl] { cntl.StopTest(); });
    Finish(End::Stopped);
}

// Every started step ends: one that was stopped or failed keeps its judgement.
void RunSession::Finish(End nHow)
{
    if (m_nPhase == Phase::Ended)
        return;
    if (m_nRunningStep >= 0)
        OnStepEnded(m_nRunningStep);
    m_nPhase = Phase::Ended;
    m_nEnd = nHow;
    m_stopWait.stop();
    m_loop.exit();
}

QString RunSession::HowName() const
{
    switch (m_nEnd) {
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
    }
    return QStringLiteral("stopped");
}

// After a signal the test counts as stopped, however the sequencer saw its end.
int RunSession::ExitStatus() const
{
    if (m_nSignals > 0)
        return EXIT_TEST_STOPPED;
    switch (m_nEnd) {
    case End::Completed:
        return EXIT_OK;
    case End::Stopped:
    case End::Declined:
        break;
    case End::InstrumentError:
        return EXIT_INSTRUMENT_ERROR;
    case End::CommunicationLost:
        return EXIT_LINK_LOST;
    }
    return EXIT_TEST_STOPPED;
}

int RunSession::StepCount() const
{
    return int(m_doc.m_listExecData.size());
}
