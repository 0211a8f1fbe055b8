/*
 * Takes a test plan through its ports one after the other, each in a RunSession of its own, while
 * a plan journal records what happened. Exec first settles whether the plan's monitors may run,
 * then takes up an unfinished journal or starts a new one, and then skips, finishes or runs each
 * port. All steps share m_pJournal: it must be set before the first port, and End lets it go,
 * leaving only its path. A journal that fails to record stops the plan run, whatever the port
 * itself achieved.
 */
#include "app/cli/PlanSession.h"

#include "app/DataFolders.h"
#include "app/TerminationSignals.h"
#include "app/cli/ExitCode.h"
#include "app/cli/RunEvent.h"
#include "app/cli/RunEventPrinter.h"
#include "data/CKestrixDoc.h"
#include "records/JournalFolder.h"
#include "records/JournalRecords.h"
#include "records/TrustedPlans.h"

#include <QFileInfo>

// The plan, header, printer and err are held by reference and must outlive the session. The
// operator reads bAssumeYes from m_options, not from the parameter, which has been moved from by
// then; this relies on m_options being declared before m_operator. The path is made absolute and
// the hash taken once, so that looking for an unfinished run and starting a new one use the same
// pair.
PlanSession::PlanSession(const TestPlan& plan, const QString& strPath, CTestProperty& header, Options options,
                         RunEventPrinter& printer, QTextStream& err)
    : m_plan(plan)
    , m_strPath(QFileInfo(strPath).absoluteFilePath())
    , m_sha256(plan.Sha256())
    , m_header(header)
    , m_options(std::move(options))
    , m_printer(printer)
    , m_err(err)
    , m_operator(m_options.run.bAssumeYes, err)
{
    // Questions and answers of the operator are also printed as events, so the event output shows
    // what was asked and what was decided.
    QObject::connect(&m_operator, &TerminalOperator::Asked,
                     [this](const QString& strText) { m_printer.Print(RunEvent::Question(strText)); });
    QObject::connect(&m_operator, &TerminalOperator::Answered, [this](const QString& strText, bool bConfirmed) {
        m_printer.Print(RunEvent::Answer(strText, bConfirmed));
    });
}

QString PlanSession::PlansFolder() const
{
    return PlanJournal::FolderIn(DataFolders::RunJournals());
}

bool PlanSession::AllowMonitors()
{
    if (TrustedPlans::IsTrusted(m_plan))
        return true;
    // --yes answers the questions of the high voltage, not this one.
    if (!m_options.bTrustMonitors && !m_operator.Choose(TrustedPlans::Question(m_plan))) {
        m_err << "The plan's own monitors were not allowed to run; the plan is not run.\n";
        return false;
    }
    // A non-empty text says that the permission could not be kept. That is only reported: it was
    // given for this run, which goes on.
    if (const QString strNotKept = TrustedPlans::Trust(m_plan); !strNotKept.isEmpty())
        m_err << strNotKept << '\n';
    return true;
}

int PlanSession::Exec()
{
    // Refused before any journal exists, so a plan that may not run leaves no plan run behind.
    if (!AllowMonitors())
        return EXIT_USAGE;
    // Must come before the test of m_pJournal, because it sets the journal when an unfinished plan
    // run is taken up.
    const int nFirst = OfferRestore();
    if (!m_pJournal) {
        QString strError;
        m_pJournal = PlanJournal::Start(PlansFolder(), m_strPath, m_sha256, m_plan, strError);
        if (!m_pJournal) {
            m_err << "The journal of the plan run could not be started: " << strError
                  << "\nThe plan is not run.\n";
            return EXIT_RECORD_INCOMPLETE;
        }
    }
    // Set only here, where m_pJournal is filled on both paths, restored or new, since the callback
    // asks it for its name.
    m_pJournal->SetOnWriteFailed([this](const QString& strMessage) {
        m_printer.Print(RunEvent::Journal(m_pJournal->Name(), false, strMessage));
        m_err << strMessage << '\n';
    });
    const int nCount = int(m_plan.m_ports.size());
    int nCompleted = EXIT_OK; // or failed steps, in a port that completed
    for (int nPort = nFirst; nPort < nCount; ++nPort) {
        // Skipped ports and ports found completed go straight to the next round, so a record lost
        // while writing them is caught here.
        if (m_pJournal->IsIncomplete())
            return JournalLost(nPort);
        const PlanPort& port = m_plan.m_ports[size_t(nPort)];
        m_printer.Print(RunEvent::Port(nPort, nCount, port.m_strName, BurstPresets::CouplingText(
                                                                          BurstPresets::CouplingOf(port.m_setting))));
        // Looked up by name before the coupling is confirmed, so the operator is not asked to move
        // it for a port that will not run.
        if (const auto skip = m_options.skip.constFind(port.m_strName); skip != m_options.skip.cend()) {
            m_pJournal->PortSkipped(nPort, port.m_strName, *skip);
            m_printer.Print(RunEvent::PortSkipped(nPort, nCount, port.m_strName, *skip));
            continue;
        }
        bool bCompleted = false;
        const JournalFolder journals(DataFolders::RunJournals());
        // Only the first port of this round can have a run that was cut short; the later ones
        // begin anew.
        const QString strCutRun = nPort == nFirst ? m_strPortRun : QString();
        std::optional<KeptRun> restored = PlanJournal::PortRunToGoOn(journals, strCutRun, port.StepCount(), bCompleted);
        if (bCompleted) {
            // It completed just before the plan run was cut short.
            const KeptRun completed = journals.Find(strCutRun);
            m_pJournal->PortEnded(nPort, port.m_strName, JournalRecords::kHowCompleted, &completed);
            continue;
        }
        // A false answer has two causes, told apart by the journal: the confirmation could not be
        // recorded, or the operator or a signal stopped the plan run.
        if (!ConfirmCoupling(nPort))
            return m_pJournal->IsIncomplete() ? JournalLost(nPort) : End(QStringLiteral("stopped"), EXIT_TEST_STOPPED);
        const int nExit = RunPort(nPort, std::move(restored));
        // Tested before the port's own status, so a lost journal outweighs a port that completed.
        if (m_pJournal->IsIncomplete())
            return JournalLost(nPort);
        if (!Completed(nExit))
            return End(QStringLiteral("stopped at port %1").arg(nPort + 1), nExit);
        // Keeps the higher status, so failed steps in port 1 are not hidden by an EXIT_OK from
        // port 2.
        nCompleted = std::max(nCompleted, nExit);
    }
    // The loop tests the journal at the start of a round, which no longer happens after the last
    // port; if that one was skipped, a lost record would go unnoticed without this.
    if (m_pJournal->IsIncomplete())
        return JournalLost(nCount - 1);
    return End(QStringLiteral("completed"), nCompleted);
}

int PlanSession::OfferRestore()
{
    const std::optional<KeptPlanRun> progress = PlanJournal::FindUnfinished(PlansFolder(), m_strPath, m_sha256);
    if (!progress)
        return 0;
    const QString strQuestion = progress->RestoreQuestion(m_plan);
    // A resume option that is set, to yes or to no, answers the question without asking the
    // operator.
    const bool bRestore = m_options.run.resume ? *m_options.run.resume : m_operator.Choose(strQuestion);
    m_printer.Print(RunEvent::Question(strQuestion));
    m_printer.Print(RunEvent::Answer(strQuestion, bRestore));
    QString strError;
    // Called for a refusal too, since the old plan run then has to be ended. If no journal comes
    // back, m_pJournal stays null and Exec starts a new one.
    PlanJournal::Resumed resumed =
        PlanJournal::GoOnOrEnd(*progress, bRestore, JournalFolder(DataFolders::RunJournals()), strError);
    if (!strError.isEmpty())
        m_err << "The unfinished plan run " << progress->Name() << " cannot be continued: " << strError << '\n';
    m_pJournal = std::move(resumed.pJournal);
    m_strPortRun = resumed.strPortRun;
    return resumed.nPort;
}

// A signal while the question waits cancels it, and the plan run stops.
bool PlanSession::ConfirmCoupling(int nPort)
{
    const PlanPort& port = m_plan.m_ports[size_t(nPort)];
    // Listens only while this question waits; during the run itself the handler here is gone.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, [this](int nSignal) {
        m_printer.Print(RunEvent::Signal(nSignal));
        m_operator.CancelQuestions();
    });
    const QString strPrompt = port.CouplingPrompt();
    // The confirmation is recorded only after the operator gave it, and a failed record counts as
    // not confirmed, so no port runs on an unrecorded confirmation.
    return m_operator.Confirm(strPrompt) && m_pJournal->CouplingConfirmed(nPort, port.m_strName, strPrompt);
}

int PlanSession::RunPort(int nPort, std::optional<KeptRun> restored)
{
    const PlanPort& port = m_plan.m_ports[size_t(nPort)];
    CKestrixDoc doc = port.Document(m_strPath);
    // A copy for this port alone: changing the criterion, name or monitors here does not carry
    // over to the next port.
    RunSession::Options options = m_options.run;
    options.nCriterion = port.m_nCriterion;
    options.strPort = port.m_strName;
    options.from.reset();
    // Only the plan journal says which run a port goes on from: any other
    // unfinished run of the plan file (another port's, of a plan run not
    // restored) is set aside, never taken up.
    options.resume = false;
    // A port's own monitors replace the common ones, they are not added to them. The list needs an
    // entry for each port, empty when it has none, because at() throws past the end.
    if (const std::vector<MonitorSetup>& own = m_options.portMonitors.at(size_t(nPort)); !own.empty())
        options.monitors = own;
    QString strHow;
    QString strRun;
    int nExit = EXIT_OK;
    // The port ends once its session is gone: the instrument has been told to stop.
    {
        RunSession session(doc, m_header, m_strPath, options, m_err);
        // Has to come before Exec, which then goes on from the kept run instead of beginning anew.
        if (restored)
            session.GoOnFrom(std::move(*restored));
        // The handler writes to strRun and strHow by reference; both are declared outside the
        // block and so outlive the session.
        QObject::connect(&session, &RunSession::Event, [&](const RunEvent& event) {
            m_printer.Print(event);
            if (event.strName == QLatin1String("journal") && event.fields.value("kept").toBool()) {
                strRun = event.fields.value("run").toString();
                // A port the plan run cannot account for does not run.
                if (!m_pJournal->PortStarted(nPort, port.m_strName, strRun))
                    session.Stop();
            } else if (event.strName == QLatin1String("run-ended")) {
                strHow = event.fields.value("how").toString();
            }
        });
        nExit = session.Exec();
    }
    // Read back after the session is gone, so the plan journal gets the run as it was finally
    // kept. Without a run journal strRun is empty, and the port ends with no run.
    const std::optional<KeptRun> run =
        strRun.isEmpty() ? std::nullopt : std::optional(JournalFolder(DataFolders::RunJournals()).Find(strRun));
    m_pJournal->PortEnded(nPort, port.m_strName, strHow, run ? &*run : nullptr);
    m_printer.Print(RunEvent::PortEnded(nPort, int(m_plan.m_ports.size()), port.m_strName, strHow));
    return nExit;
}

// What the plan run's journal could not record did not happen: nothing more runs.
int PlanSession::JournalLost(int nPort)
{
    // The path is read before End, which lets the journal go.
    m_err << "The plan run is stopped at port " << nPort + 1 << ": its journal " << m_pJournal->Path()
          << " cannot be written.\n";
    return End(QStringLiteral("stopped at port %1: its journal cannot be written").arg(nPort + 1),
               EXIT_RECORD_INCOMPLETE);
}

int PlanSession::End(const QString& strHow, int nExit)
{
    m_pJournal->End(strHow);
    m_printer.Print(RunEvent::PlanEnded(strHow, m_pJournal->Name()));
    // Asked after the last record, because writing that one can fail too, and before the journal
    // is let go.
    const bool bIncomplete = m_pJournal->IsIncomplete();
    // Let go, so that the number of its report document can be recorded in it.
    m_strJournalPath = m_pJournal->Path();
    m_pJournal.reset();
    // An incomplete journal changes only the status of a plan run that completed; a port that
    // stopped keeps its own status, which says more.
    return Completed(nExit) && bIncomplete ? EXIT_RECORD_INCOMPLETE : nExit;
}
