/*
 * Takes a test plan from permission through its ports to the report. Run settles the monitors,
 * then takes up an unfinished journal or starts a new one, and for each port confirms the coupling
 * and runs the execution dialog. The helpers share m_pJournal, which must exist before the port
 * loop, and m_notCompleted, which decides how a plan run that reached its last port is said to
 * end. The report is made from the journals read back, not from what is held in memory.
 */
#include "setup/PlanRunner.h"

#include "data/CKestrixDoc.h"
#include "exec/CExecDlg.h"
#include "exec/CReportFormatDlg.h"
#include "exec/ReportStart.h"
#include "exec/ReportStore.h"
#include "exec/RunServices.h"
#include "records/JournalFolder.h"
#include "records/JournalRecords.h"
#include "records/PlanJournal.h"
#include "records/TrustedPlans.h"
#include "report/PlanPdfReport.h"
#include "report/PlanWorkbook.h"
#include "report/ReportFolder.h"
#include "report/ReportIssue.h"
#include "setup/PortMonitors.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>

// The plan and the services are held by reference and must outlive this object. The path is made
// absolute because it is used to find an unfinished run, which must not depend on the working
// directory.
PlanRunner::PlanRunner(const TestPlan& plan, const QString& strPlanPath, const RunServices& run, QWidget* pParent)
    : m_plan(plan)
    , m_strPath(QFileInfo(strPlanPath).absoluteFilePath())
    , m_run(run)
    , m_pParent(pParent)
{
}

PlanRunner::~PlanRunner() = default;

void PlanRunner::Run()
{
    // Asked before any journal is looked for or started, so a refusal leaves no trace of a plan
    // run.
    if (!AllowMonitors())
        return;
    const int nFirst = OfferRestore();
    // Still null unless OfferRestore took up an earlier journal.
    if (!m_pJournal) {
        QString strError;
        m_pJournal = PlanJournal::Start(PlanJournal::FolderIn(m_run.journals.Path()), m_strPath, m_plan.Sha256(),
                                        m_plan, strError);
        if (!m_pJournal) {
            MessageService::Show(QStringLiteral("The journal of the plan run could not be started: %1\n"
                                                "The plan is not run.")
                                     .arg(strError));
            return;
        }
    }
    m_pJournal->SetOnWriteFailed([](const QString& strMessage) { MessageService::Show(strMessage); });
    // Stands unless a break below replaces it with the port where the run stopped.
    QString strHow = JournalRecords::kHowCompleted;
    for (int nPort = nFirst; nPort < int(m_plan.m_ports.size()); ++nPort) {
        // What the journal could not record did not happen: nothing more runs.
        if (m_pJournal->IsIncomplete()) {
            strHow = StoppedAt(nPort);
            break;
        }
        const PlanPort& port = m_plan.m_ports[size_t(nPort)];
        bool bCompleted = false;
        // Only the first port can have a run to go on with; the others pass an empty name.
        std::optional<KeptRun> restored = PlanJournal::PortRunToGoOn(
            m_run.journals, nPort == nFirst ? m_strPortRun : QString(), port.StepCount(), bCompleted);
        // The port's own run had already completed, so only its end is entered in the plan's
        // journal. The operator is not asked for the coupling again.
        if (bCompleted) {
            const KeptRun completed = m_run.journals.Find(m_strPortRun);
            m_pJournal->PortEnded(nPort, port.m_strName, JournalRecords::kHowCompleted, &completed);
            continue;
        }
        bool bSkipped = false;
        if (!ConfirmCoupling(nPort, bSkipped)) {
            strHow = StoppedAt(nPort);
            break;
        }
        // A skipped port is in the journal but not in m_notCompleted, so skips alone still let the
        // plan run end as completed.
        if (bSkipped)
            continue;
        if (!RunPort(nPort, std::move(restored))) {
            strHow = StoppedAt(nPort);
            break;
        }
    }
    // The first test keeps a "stopped at port" text from being overwritten when earlier ports also
    // failed to complete.
    if (strHow == JournalRecords::kHowCompleted && !m_notCompleted.isEmpty())
        strHow = EndedWithoutCompleting();
    // The end is written before Report, which reads this journal again from its path.
    m_pJournal->End(strHow);
    Report();
}

// Ports count from 0 in the code and from 1 in texts: nPort 2 gives "stopped at port 3".
QString PlanRunner::StoppedAt(int nPort) const
{
    const QString strHow = QStringLiteral("stopped at port %1").arg(nPort + 1);
    return m_pJournal->IsIncomplete() ? strHow + QStringLiteral(": its journal cannot be written") : strHow;
}

// With ports 2 and 5 in the list this gives "ended; ports 2, 5 did not complete".
QString PlanRunner::EndedWithoutCompleting() const
{
    return QStringLiteral("ended; %1 %2 did not complete")
        .arg(m_notCompleted.size() == 1 ? QStringLiteral("port") : QStringLiteral("ports"),
             m_notCompleted.join(QStringLiteral(", ")));
}

int PlanRunner::OfferRestore()
{
    // The search is given the plan's hash as well as its path, since the port and step reached
    // mean something only for the same plan.
    const std::optional<KeptPlanRun> progress =
        PlanJournal::FindUnfinished(PlanJournal::FolderIn(m_run.journals.Path()), m_strPath, m_plan.Sha256());
    if (!progress)
        return 0;
    const bool bRestore =
        MessageService::Show(progress->RestoreQuestion(m_plan), MessageService::YesNo) == MessageService::AnswerYes;
    QString strError;
    // Called for either answer, with bRestore carrying it.
    PlanJournal::Resumed resumed = PlanJournal::GoOnOrEnd(*progress, bRestore, m_run.journals, strError);
    if (!strError.isEmpty())
        MessageService::Show(QStringLiteral("The unfinished plan run %1 cannot be continued: %2")
                                 .arg(progress->Name(), strError));
    // If this is null, Run starts a new journal.
    m_pJournal = std::move(resumed.pJournal);
    m_strPortRun = resumed.strPortRun;
    return resumed.nPort;
}

bool PlanRunner::AllowMonitors() const
{
    if (TrustedPlans::IsTrusted(m_plan))
        return true;
    if (MessageService::Show(TrustedPlans::Question(m_plan), MessageService::YesNo) != MessageService::AnswerYes)
        return false;
    // Failing to keep the permission is reported but does not stop this run, which the operator
    // has just allowed.
    if (const QString strNotKept = TrustedPlans::Trust(m_plan); !strNotKept.isEmpty())
        MessageService::Show(strNotKept);
    return true;
}

namespace {

// OK (and Enter) wait until something is typed.
void WaitForText(QInputDialog& dialog)
{
    dialog.setOkButtonText(QStringLiteral("OK")); // makes the buttons, which come on first use
    auto* pButtons = dialog.findChild<QDialogButtonBox*>();
    QPushButton* pOk = pButtons ? pButtons->button(QDialogButtonBox::Ok) : nullptr;
    if (!pOk)
        return;
    // textValueChanged comes only with a change, so the button has to start disabled. Blanks alone
    // do not enable it.
    pOk->setEnabled(false);
    QObject::connect(&dialog, &QInputDialog::textValueChanged, pOk,
                     [pOk](const QString& strText) { pOk->setEnabled(!strText.trimmed().isEmpty()); });
}

} // namespace

// Cancel at the coupling skips the port only with a reason.
bool PlanRunner::ConfirmCoupling(int nPort, bool& bSkipped)
{
    // Three outcomes: true runs the port, true with bSkipped set goes on to the next, and false
    // ends the plan run. bSkipped is written only for a skip, so the caller must pass it in as
    // false.
    const PlanPort& port = m_plan.m_ports[size_t(nPort)];
    const QString strPrompt = port.CouplingPrompt();
    if (MessageService::Show(strPrompt, MessageService::OkCancel) == MessageService::AnswerOk) {
        m_pJournal->CouplingConfirmed(nPort, port.m_strName, strPrompt);
        return true;
    }
    const QString strQuestion = QStringLiteral("Skip the port '%1'?\nYes: give the reason and go on with the next "
                                               "port. No: end the plan run here.")
                                    .arg(port.m_strName);
    if (MessageService::Show(strQuestion, MessageService::YesNo) != MessageService::AnswerYes)
        return false;
    QInputDialog reason(m_pParent);
    reason.setObjectName(QStringLiteral("skipReasonDialog"));
    reason.setWindowTitle(QStringLiteral("Skip Port"));
    reason.setLabelText(QStringLiteral("Why is the port '%1' not tested?").arg(port.m_strName));
    WaitForText(reason);
    // Cancel yields an empty reason, which ends the plan run just as answering No does.
    const QString strReason = ModalRunner::Run(reason) == QDialog::Accepted ? reason.textValue().trimmed() : QString();
    if (strReason.isEmpty())
        return false;
    m_pJournal->PortSkipped(nPort, port.m_strName, strReason);
    bSkipped = true;
    return true;
}

bool PlanRunner::RunPort(int nPort, std::optional<KeptRun> restored)
{
    const PlanPort& port = m_plan.m_ports[size_t(nPort)];
    CKestrixDoc doc = port.Document(m_strPath);
    const CExecDlg::PlanPort planPort{port.m_strName, port.m_nCriterion, m_strOperator};
    // A port that names monitors of its own runs with those.
    PortMonitors ownMonitors(port.m_monitors);
    // A copy, so that the plan's EUT data does not alter the program's own header.
    CTestProperty header = m_run.testProperty;
    header.TakeEutOf(m_plan);
    const RunServices services{m_run.instrument, m_run.link, header, m_run.journals,
                               port.m_monitors.isEmpty() ? m_run.monitors : ownMonitors, m_run.reports};
    QString strRun;
    {
        // The block destroys the dialog before the run's journal is looked up below. header and
        // ownMonitors are declared outside it and so outlive the dialog.
        CExecDlg dialog(doc, services, m_pParent, {}, restored ? &*restored : nullptr, &planPort);
        strRun = dialog.Record().Name();
        // The run is named in the plan's journal before the dialog is shown, so a plan run cut
        // short can still find it. If that entry fails, the port does not run.
        if (!strRun.isEmpty() && !m_pJournal->PortStarted(nPort, port.m_strName, strRun))
            return false;
        ModalRunner::Run(dialog);
        // An empty name leaves the operator of the previous port in place for the next one.
        if (const QString strOperator = dialog.Record().Audit().performer.strName; !strOperator.isEmpty())
            m_strOperator = strOperator;
    }
    const KeptRun run = m_run.journals.Find(strRun);
    const bool bCompleted = !strRun.isEmpty() && run.m_strHow == JournalRecords::kHowCompleted;
    // An empty strRun means that the dialog made no run record; the port is then entered as "not
    // run", without a run.
    m_pJournal->PortEnded(nPort, port.m_strName, strRun.isEmpty() ? QStringLiteral("not run") : run.Outcome(),
                          strRun.isEmpty() ? nullptr : &run);
    if (!bCompleted)
        m_notCompleted << QString::number(nPort + 1);
    // After the last port there is nothing to go on to, so no question is asked even if it did not
    // complete; Run then words the ending from m_notCompleted.
    if (bCompleted || nPort + 1 == int(m_plan.m_ports.size()))
        return true;
    return MessageService::Show(QStringLiteral("The port '%1' did not complete. Go on with the next port?")
                                    .arg(port.m_strName),
                                MessageService::YesNo)
           == MessageService::AnswerYes;
}

// The workbook, the document or both, as the operator chooses, from the
// run journals the plan run's journal names.
void PlanRunner::Report()
{
    // A plan run in which no port has a run, for instance with every port skipped, ends without a
    // report or a message.
    const std::optional<KeptPlanRun> plan = KeptPlanRun::Read(m_pJournal->Path());
    if (!plan || plan->PortRuns().isEmpty())
        return;
    CReportFormatDlg format(m_run.reports.LastFormats(), m_pParent);
    if (ModalRunner::Run(format) != QDialog::Accepted)
        return;
    QStringList messages;
    // A failure here only adds a message; the chosen documents are still written.
    if (QString strError; !m_run.reports.SaveFormats(format.Formats(), strError))
        messages << QStringLiteral("The choice of documents could not be kept: %1").arg(strError);
    // The document first: its missing fields are asked for before anything is written.
    const QString strDocument = format.Formats() & ReportJob::FORMAT_PDF ? WriteDocument(*plan) : QString();
    if (format.Formats() & ReportJob::FORMAT_WORKBOOK)
        messages << WriteWorkbook(*plan);
    // Written first but told last, after the workbook. One box shows the messages together.
    if (!strDocument.isEmpty())
        messages << strDocument;
    MessageService::Show(messages.join(u'\n'));
}

QString PlanRunner::WriteWorkbook(const KeptPlanRun& plan) const
{
    PlanWorkbook workbook(plan, m_run.journals.Path());
    // Empty means there is nothing to write; the problems tell why.
    if (workbook.IsEmpty())
        return NotReported(workbook.Problems());
    const CReportResult result =
        workbook.Writer().SaveInFolder(ReportFolder::DefaultPath(), QDateTime::currentDateTime());
    return Reported(QStringLiteral("The workbook of the plan run is saved as %1."), result, workbook.Problems());
}

// A refused document takes no number.
QString PlanRunner::WriteDocument(const KeptPlanRun& plan) const
{
    PlanPdfReport report(plan, m_run.journals, {});
    if (report.IsEmpty())
        return NotReported(report.Problems());
    // Comes before Identify, so a refusal here returns before a number is taken.
    if (QString strRefusal; !MarkMissingFields(report.Header(), report.Input(), m_pParent, strRefusal))
        return strRefusal;
    report.MarkNotApplicable(report.Input().notApplicable);
    if (QString strError; !m_run.reports.Identify(report.Header().m_strReportPrefix, report.Input(), strError))
        return CReportResult::NotCreated(ReportFolder::DefaultPath(), strError).Message();
    // Set once, so the document and the call that saves it carry the same time.
    report.Input().issued = QDateTime::currentDateTime();
    // The save is an argument, so the file is written, or has failed, before RecordIssuedReport is
    // entered with the result.
    CReportResult result = RecordIssuedReport(*m_pJournal, plan.m_chain.Seal(), report.Input(),
                                              report.Writer().SaveInFolder(ReportFolder::DefaultPath(), report.Input().issued));
    // Withdraw is reached only if the document was not saved; if it fails too, its error joins the
    // message as a note.
    if (QString strError;
        !result.Saved() && !m_run.reports.Withdraw(report.Header().m_strReportPrefix, report.Input(), strError))
        result.AddNote(strError);
    return Reported(QStringLiteral("The report document of the plan run is saved as %1."), result, report.Problems());
}

QString PlanRunner::NotReported(const QString& strProblems)
{
    return QStringLiteral("No report was written: the journals of the ports could not be read:\n") + strProblems;
}

QString PlanRunner::Reported(const QString& strSaved, const CReportResult& result, const QString& strProblems)
{
    // strSaved must hold a %1 for the path. After a failed save the result's own message replaces
    // it, and unread journals are listed in both cases.
    QString strMessage = result.Saved() ? strSaved.arg(QDir::toNativeSeparators(result.m_strPath)) : result.Message();
    if (!strProblems.isEmpty())
        strMessage += QStringLiteral("\nNot in the report, their journals could not be read:\n") + strProblems;
    return strMessage;
}
