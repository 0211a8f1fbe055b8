/*
 * Runs the steps of a setting file, or the ports of a test plan, and then writes the report. Run()
 * has ArgumentsOf check the options into a RunArguments before the file is opened, and then the
 * file's suffix decides between RunPlan and the single setting. The helpers that return an
 * optional tell their problem on err and give nullopt, which the callers turn into an exit status.
 * A session does the run while its events go through one RunEventPrinter. The report is written
 * only after Exec has returned, and its failure changes the exit status only of a completed run.
 */
#include "app/cli/RunCommand.h"

#include "app/cli/ExitCode.h"
#include "app/ReportHeaderSettings.h"
#include "app/cli/FileCommands.h"
#include "app/cli/HeaderOptions.h"
#include "app/cli/RunEvent.h"
#include "app/cli/RunEventPrinter.h"
#include "app/cli/PlanSession.h"
#include "app/cli/ReportCommand.h"
#include "app/cli/RunSession.h"
#include "data/CKestrixDoc.h"
#include "lab/BurstPresets.h"
#include "report/CReportWriter.h"
#include "records/CTestProperty.h"
#include "report/PlanWorkbook.h"
#include "records/EquipmentRegister.h"
#include "records/People.h"
#include "report/ReportFolder.h"
#include "run/EutWatch.h"
#include "app/DataFolders.h"

#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <optional>

namespace {

// The option names without their dashes. Options() declares the options under these constants and
// the checks below ask for them by the same ones. The messages and help texts spell many of the
// names out by hand, so a renamed option needs those changed too.
const QString kFrom = QStringLiteral("from");
const QString kYes = QStringLiteral("yes");
const QString kLineOn = QStringLiteral("line-on");
const QString kJson = QStringLiteral("json");
const QString kReport = QStringLiteral("report");
const QString kPdf = QStringLiteral("pdf");
const QString kNoReport = QStringLiteral("no-report");
const QString kCriterion = QStringLiteral("criterion");
const QString kNoJournal = QStringLiteral("no-journal");
const QString kResume = QStringLiteral("resume");
const QString kNoResume = QStringLiteral("no-resume");
const QString kTrustPlanMonitors = QStringLiteral("trust-plan-monitors");
const QString kMonitor = QStringLiteral("monitor");
const QString kMonitorInterval = QStringLiteral("monitor-interval");
const QString kPauseOnEutFail = QStringLiteral("pause-on-eut-fail");
const QString kSkip = QStringLiteral("skip");
const QString kEquipment = QStringLiteral("equipment");
const QString kPhoto = QStringLiteral("photo");
const QString kAllowOverdue = QStringLiteral("allow-overdue");

// The register's items named by --equipment; none, told, for a serial not
// there or, without --allow-overdue, an item past its calibration due date.
std::optional<QList<EquipmentRegister::Item>> EquipmentOf(const QCommandLineParser& args, QTextStream& err)
{
    // An empty list is a valid answer, a run without named equipment. It differs from nullopt,
    // which ends the command with a usage error.
    QList<EquipmentRegister::Item> items;
    if (!args.isSet(kEquipment))
        return items;
    // The register is read only when an item is named, so a register that does not load cannot
    // stop a run that names none.
    QString strError;
    const std::optional<EquipmentRegister> reg = EquipmentRegister::Load(strError);
    if (!reg) {
        err << strError << '\n';
        return std::nullopt;
    }
    for (const QString& strSerial : args.values(kEquipment)) {
        const EquipmentRegister::Item* pItem = reg->Find(strSerial);
        if (!pItem) {
            err << "--equipment " << strSerial << ": no item of the equipment register has that serial number\n";
            return std::nullopt;
        }
        // --allow-overdue lifts this check alone: a serial number that the register does not have
        // is still refused above.
        if (pItem->IsOverdue(QDate::currentDate()) && !args.isSet(kAllowOverdue)) {
            err << "The " << pItem->Text() << " is past its calibration due date; --allow-overdue runs with it all the "
                   "same.\n";
            return std::nullopt;
        }
        // The list holds copies of the items, so it can outlive reg, which ends with this
        // function.
        items.append(*pItem);
    }
    return items;
}

// The person of the list named (by name or initials), or the name as typed.
QString OperatorOf(const QString& strName)
{
    // A list that does not load is treated like a list without the person: the reason in strError
    // is not told and the typed name is used, trimmed. The list of people is a help for finding
    // the full name, not a condition for running.
    QString strError;
    const std::optional<People> people = People::Load(strError);
    const People::Person* pPerson = people ? people->Find(strName) : nullptr;
    return pPerson ? pPerson->strName : strName.trimmed();
}

// The options once checked. session is handed on to the run itself; the other members are used
// here, to pick the file and to write the report afterwards.
struct RunArguments {
    QString strPath;
    // Counted from 1 as typed, for the comparison with the number of steps. session.from holds the
    // same step counted from 0, and is set only when --from was given.
    int nFrom = 1;
    // Empty means a new file in the reports folder, while an empty strPdf means that no document
    // is written.
    QString strReport;
    QString strPdf;
    bool bReport = true;
    RunSession::Options session;
};

// The monitors of the EUT written as texts, checked as --monitor-interval
// and --pause-on-eut-fail say, each able to start here and now.
std::optional<std::vector<MonitorSetup>> MonitorsOf(const QStringList& texts, const QCommandLineParser& args,
                                                    QTextStream& err)
{
    // One interval holds for all the monitors of the list. It is checked before any text is
    // parsed, so a bad --monitor-interval is refused even when no monitor is named.
    int nIntervalMs = MonitorSetup::kDefaultIntervalMs;
    if (args.isSet(kMonitorInterval)) {
        bool bNumber = false;
        const double dSeconds = args.value(kMonitorInterval).toDouble(&bNumber);
        if (!bNumber || dSeconds < 0.1 || dSeconds > 3600) {
            err << "--monitor-interval is a number of seconds from 0.1 to 3600\n";
            return std::nullopt;
        }
        // Seconds become whole milliseconds and the rest is cut off: 2.5 gives 2500 and 0.1239
        // gives 123.
        nIntervalMs = int(dSeconds * 1000);
    }
    std::vector<MonitorSetup> setups;
    for (const QString& strText : texts) {
        QString strError;
        std::optional<MonitorSetup> setup = MonitorSetup::Parse(strText, strError);
        if (!setup) {
            err << "The monitor " << strText << " does not read: " << strError << '\n';
            return std::nullopt;
        }
        setup->nIntervalMs = nIntervalMs;
        setup->bPauseOnFail = args.isSet(kPauseOnEutFail);
        setups.push_back(*setup);
    }
    // Asked once for the whole list, after each text has parsed. An empty string from Problem
    // means that there is nothing against starting them.
    if (const QString strProblem = EutWatch::Problem(setups); !strProblem.isEmpty()) {
        err << strProblem << '\n';
        return std::nullopt;
    }
    return setups;
}

// Stops at the first problem, so err gets one complaint at a time. It runs for setting files and
// test plans alike; what only one of the two accepts is refused later, in Run and RunPlan. Without
// a file argument strPath is simply empty, as value(0) of an empty list is.
std::optional<RunArguments> ArgumentsOf(const QCommandLineParser& args, QTextStream& err)
{
    RunArguments parsed;
    parsed.strPath = args.positionalArguments().value(0);
    if (args.isSet(kFrom)) {
        bool bNumber = false;
        parsed.nFrom = args.value(kFrom).toInt(&bNumber);
        if (!bNumber || parsed.nFrom < 1) {
            err << "--from needs a step number from 1\n";
            return std::nullopt;
        }
    }
    parsed.strReport = args.value(kReport);
    // An empty path has to be refused here, because further on an empty strReport stands for the
    // reports folder and the mistake would go unseen.
    if (args.isSet(kReport) && parsed.strReport.isEmpty()) {
        err << "--report needs the path of the workbook to write\n";
        return std::nullopt;
    }
    parsed.bReport = !args.isSet(kNoReport);
    // Both options ask for a file that --no-report would then not write, so the pair is refused
    // rather than one of them being dropped in silence.
    for (const QString& strOption : {kReport, kPdf}) {
        if (args.isSet(strOption) && !parsed.bReport) {
            err << "--" << strOption << " and --no-report exclude each other\n";
            return std::nullopt;
        }
    }
    parsed.strPdf = args.value(kPdf);
    if (args.isSet(kPdf) && parsed.strPdf.isEmpty()) {
        err << "--pdf needs the path of the document to write\n";
        return std::nullopt;
    }
    if (args.isSet(kCriterion)) {
        const std::optional<PerformanceCriteria::Criterion> criterion =
            PerformanceCriteria::CriterionFromText(args.value(kCriterion));
        // A text can also read as None, which requires nothing and so cannot be the criterion the
        // steps are judged by.
        if (!criterion || *criterion == PerformanceCriteria::Criterion::None) {
            err << "--criterion is one of A, B, C\n";
            return std::nullopt;
        }
        parsed.session.nCriterion = *criterion;
    }
    if (args.isSet(kResume) && args.isSet(kNoResume)) {
        err << "--resume and --no-resume exclude each other\n";
        return std::nullopt;
    }
    parsed.session.bAssumeYes = args.isSet(kYes);
    parsed.session.bLineOn = args.isSet(kLineOn);
    parsed.session.bJournal = !args.isSet(kNoJournal);
    // Three cases: true goes on from an unfinished run, false sets it aside, and with neither
    // option resume keeps its default, which leaves room for asking.
    if (args.isSet(kResume) || args.isSet(kNoResume))
        parsed.session.resume = args.isSet(kResume);
    // Steps are counted from 0 inside the session: --from 3 gives 2. Without --from the member is
    // left alone, so that a start at step 1 that was asked for can be told from no request at all.
    if (args.isSet(kFrom))
        parsed.session.from = parsed.nFrom - 1;
    // These two come last because they look beyond the command line, at whether the monitors can
    // start here and at the equipment register.
    std::optional<std::vector<MonitorSetup>> monitors = MonitorsOf(args.values(kMonitor), args, err);
    if (!monitors)
        return std::nullopt;
    parsed.session.monitors = std::move(*monitors);
    const std::optional<QList<EquipmentRegister::Item>> equipment = EquipmentOf(args, err);
    if (!equipment)
        return std::nullopt;
    parsed.session.equipment = *equipment;
    // The paths are handed on as typed; nothing here looks at the files.
    parsed.session.photos = args.values(kPhoto);
    return parsed;
}

// The report holds the run's judgements. It fails the command only after a
// completed run: otherwise how the run ended says more.
int WriteReport(const CKestrixDoc& doc, const CTestProperty& header, const RunRecord& record, const QString& strPath,
                RunEventPrinter& printer, int nExit)
{
    // The writer is given the addresses of the record's notes and audit, so the record, and the
    // session that holds it, must live until the workbook has been saved.
    CReportWriter writer(doc.m_Setting, doc.m_listExecData, header);
    writer.SetNotes(&record.Notes(), record.RequiredCriterion());
    writer.SetAudit(&record.Audit(), record.Name(), record.SealText());
    const CReportResult result = strPath.isEmpty()
        ? writer.SaveInFolder(ReportFolder::DefaultPath(), QDateTime::currentDateTime())
        : writer.CreateAt(strPath);
    printer.Print(RunEvent::Report(result));
    // A completed run whose workbook fails gives EXIT_NOT_WRITTEN. A run that was stopped keeps
    // the status it had, whether the workbook was saved or not.
    return Completed(nExit) && !result.Saved() ? EXIT_NOT_WRITTEN : nExit;
}

// Goes by the file name alone, without opening the file. The case of the suffix does not matter,
// and only what follows the last dot counts.
bool IsPlan(const QString& strPath)
{
    return QFileInfo(strPath).suffix().compare(TestPlan::kSuffix, Qt::CaseInsensitive) == 0;
}

// The monitors each port names of its own, by port; none for a port that
// names none, which runs with those of the command line.
std::optional<std::vector<std::vector<MonitorSetup>>> PortMonitorsOf(const QCommandLineParser& args,
                                                                     const TestPlan& plan, QTextStream& err)
{
    std::vector<std::vector<MonitorSetup>> monitors;
    for (const PlanPort& port : plan.m_ports) {
        // Only the monitor texts come from the plan. The interval and the pause on failure are
        // still those of the command line, for each port's monitors as for the others.
        std::optional<std::vector<MonitorSetup>> setups = MonitorsOf(port.m_monitors, args, err);
        if (!setups) {
            err << "The monitors of the port \"" << port.m_strName << "\" cannot run.\n";
            return std::nullopt;
        }
        // One entry for each port, an empty one included, keeps the index here equal to the port's
        // index in plan.m_ports.
        monitors.push_back(std::move(*setups));
    }
    return monitors;
}

// --skip NAME=REASON, each port once.
std::optional<QHash<QString, QString>> SkipsOf(const QCommandLineParser& args, const TestPlan& plan, QTextStream& err)
{
    QHash<QString, QString> skips;
    for (const QString& strSkip : args.values(kSkip)) {
        // Split at the first "=" only, so the reason may contain more of them: "L1=no clamp=none"
        // gives the name "L1" and the reason "no clamp=none".
        const QString strName = strSkip.section(u'=', 0, 0);
        const QString strReason = strSkip.section(u'=', 1).trimmed();
        // The name must equal the port's exactly, case and spaces included; only the reason is
        // trimmed.
        const bool bPort = std::any_of(plan.m_ports.cbegin(), plan.m_ports.cend(),
                                       [&](const PlanPort& port) { return port.m_strName == strName; });
        if (!bPort || strReason.isEmpty()) {
            err << "--skip needs a port of the plan and the reason: --skip \"NAME=REASON\"\n";
            return std::nullopt;
        }
        // A port named twice has one entry, with the reason given last, since insert replaces the
        // value of a key that is there.
        skips.insert(strName, strReason);
    }
    return skips;
}

// The workbook of the plan run, with the sheets of each port that ran.
int WritePlanWorkbook(const PlanSession& session, const QString& strPath, RunEventPrinter& printer, QTextStream& err,
                      int nExit)
{
    // The workbook is made from the journals on disk, not from what the session holds in memory.
    // Without a journal that can be read there is nothing to make it from, and the exit status
    // stays that of the run.
    const std::optional<KeptPlanRun> plan =
        session.JournalPath().isEmpty() ? std::nullopt : KeptPlanRun::Read(session.JournalPath());
    if (!plan)
        return nExit;
    // A port whose journal cannot be read is told on err and left out; the workbook is still
    // written with the others. Only when no port is left does the function return without a
    // report.
    PlanWorkbook workbook(*plan, DataFolders::RunJournals());
    if (!workbook.Problems().isEmpty())
        err << "Not in the report, their journals could not be read:\n" << workbook.Problems();
    if (workbook.IsEmpty())
        return nExit;
    CReportWriter& writer = workbook.Writer();
    const CReportResult report = strPath.isEmpty()
        ? writer.SaveInFolder(ReportFolder::DefaultPath(), QDateTime::currentDateTime())
        : writer.CreateAt(strPath);
    printer.Print(RunEvent::Report(report));
    // As for a single run, only the status of a completed plan run gives way to EXIT_NOT_WRITTEN.
    return Completed(nExit) && !report.Saved() ? EXIT_NOT_WRITTEN : nExit;
}

// The report document of the plan run, written by kestrix-pdf as report
// --journal writes it.
int WritePlanDocument(const PlanSession& session, const QString& strPath, RunEventPrinter& printer, QTextStream& err,
                      int nExit)
{
    if (session.JournalPath().isEmpty())
        return nExit;
    // The path that kestrix-pdf prints is caught here and told as a report event. On standard
    // output it would stand between the events and break the JSON lines.
    QString strWritten;
    const int nPdf = ReportCommand::WritePdf({QStringLiteral("--journal"), session.JournalPath(), QStringLiteral("--pdf"),
                                              strPath},
                                             err, &strWritten);
    if (nPdf == EXIT_OK)
        printer.Print(RunEvent::Report(CReportResult{CReportResult::REPORT_SAVED, strWritten, {}, {}, {}}));
    else
        printer.Print(RunEvent::ReportNotWritten(QStringLiteral("The report document was not written (see above).")));
    // nExit is here the status after the workbook, so an earlier EXIT_NOT_WRITTEN is returned
    // unless this function replaces it.
    return Completed(nExit) && nPdf != EXIT_OK ? EXIT_NOT_WRITTEN : nExit;
}

// The ports of the plan one after the other, then one workbook with the
// sheets of each, and the document when asked for.
int RunPlan(const QCommandLineParser& args, const RunArguments& parsed, QTextStream& out, QTextStream& err)
{
    // Refused before the plan is read. ArgumentsOf accepts the three options because it does not
    // yet know which kind of file it has.
    if (args.isSet(kFrom) || args.isSet(kCriterion) || args.isSet(kNoJournal)) {
        err << "A test plan runs each port from its first step, with the port's criterion and a journal: "
               "--from, --criterion and --no-journal are for setting files\n";
        return EXIT_USAGE;
    }
    CDocFileResult result;
    const std::optional<TestPlan> plan = TestPlan::Read(parsed.strPath, result);
    if (!plan) {
        err << result.m_strMessage << '\n';
        return FileCommands::ExitStatus(result);
    }
    if (plan->m_ports.empty()) {
        err << "The plan has no ports to run.\n";
        return EXIT_NOTHING_TO_RUN;
    }
    // The monitors are looked at only when the skips are good, so one test of monitors below
    // covers both and *skips can be used after it.
    std::optional<QHash<QString, QString>> skips = SkipsOf(args, *plan, err);
    std::optional<std::vector<std::vector<MonitorSetup>>> monitors =
        skips ? PortMonitorsOf(args, *plan, err) : std::nullopt;
    if (!monitors)
        return EXIT_USAGE;
    // With SIGPIPE ignored, writing to a closed pipe fails as an ordinary error instead of ending
    // the process in the middle of a port.
    std::signal(SIGPIPE, SIG_IGN);
    RunEventPrinter printer(out, args.isSet(kJson) ? RunEventPrinter::FORMAT_JSON : RunEventPrinter::FORMAT_TEXT);
    // Each of these steps can overrule the one before: the stored header settings, then the plan's
    // EUT, then the options of the command line. In another order the stored settings could hide
    // what was typed.
    CTestProperty header = ReportHeaderSettings::Load();
    header.TakeEutOf(*plan);
    header = HeaderOptions::Apply(args, header);
    // Every port's run is performed by the header's operator (--operator), as a run's is.
    RunSession::Options options = parsed.session;
    options.strOperator = OperatorOf(header.m_strOperator);
    PlanSession session(*plan, parsed.strPath, header,
                        {options, *skips, std::move(*monitors), args.isSet(kTrustPlanMonitors)}, printer, err);
    const int nExit = session.Exec();
    // --pdf together with --no-report was refused in ArgumentsOf, so returning here leaves out no
    // document that was asked for.
    if (!parsed.bReport)
        return nExit;
    // The workbook comes first and its status goes into the document's, so a failure of either one
    // shows in the exit status of a completed plan run.
    const int nWorkbook = WritePlanWorkbook(session, parsed.strReport, printer, err, nExit);
    return parsed.strPdf.isEmpty() ? nWorkbook
                                   : WritePlanDocument(session, parsed.strPdf, printer, err, nWorkbook);
}

} // namespace

// An option with a value name as its third part takes a value; the others are plain switches,
// asked for with isSet. The header options are added at the end so that HeaderOptions::Apply finds
// them in the same parser.
QList<QCommandLineOption> RunCommand::Options()
{
    return QList<QCommandLineOption>{
        {kFrom, QStringLiteral("Start at step N (from 1) instead of step 1."), QStringLiteral("N")},
        {kYes, QStringLiteral("Answer yes to the questions before the high voltage comes on: "
                              "\"Test starting.\" and, with --line-on, the EUT line's.")},
        {kLineOn, QStringLiteral("Switch the EUT line on before starting.")},
        {kJson, QStringLiteral("Print the events as JSON objects, one a line, and nothing else on "
                               "standard output.")},
        {kReport, QStringLiteral("Write the report to PATH, which must not exist. Without it the report "
                                 "is a new file in the reports folder."),
         QStringLiteral("PATH")},
        {kPdf, QStringLiteral("A test plan: also write the report document (PDF/A) of the plan run to PATH, which "
                              "must not exist: a summary of all ports, then a section for each."),
         QStringLiteral("PATH")},
        {kNoReport, QStringLiteral("Write no report.")},
        {kCriterion, QStringLiteral("The required performance criterion: each step is judged by the decision rule from "
                                    "what is observed of it (a step that ends normally is observed \"a\")."),
         QStringLiteral("A|B|C")},
        {kNoJournal, QStringLiteral("Keep no journal of the run. Without it a run whose journal cannot be "
                                    "started is refused.")},
        {kResume, QStringLiteral("Go on from an unfinished run of the same file's bytes, if there is one, "
                                 "without asking.")},
        {kNoResume, QStringLiteral("Do not go on from an unfinished run: set it aside without asking.")},
        {kTrustPlanMonitors, QStringLiteral("PLAN.ksp: let the plan's own cmd: and serial: monitors run without "
                                            "asking (they are asked about once for each plan otherwise; --yes "
                                            "does not answer that).")},
        {kMonitor, QStringLiteral("Watch the EUT during the run; MONITOR is tcp:HOST:PORT (a connection tried), "
                                  "cmd:PROGRAM [ARGS] (a program run, no shell; it fails with a non-zero exit) or "
                                  "serial:DEVICE:BAUD:PATTERN (the EUT's console, a line matching PATTERN). "
                                  "May be given more than once. A port of a test plan that names monitors of its "
                                  "own runs with those instead."),
         QStringLiteral("MONITOR")},
        {kMonitorInterval, QStringLiteral("Check the monitors every SECONDS (default 1)."), QStringLiteral("SECONDS")},
        {kPauseOnEutFail, QStringLiteral("Pause the run when a monitor sees the EUT fail.")},
        {kSkip, QStringLiteral("A test plan: do not run the port NAME, for the reason given, which is recorded. "
                               "May be given for several ports."),
         QStringLiteral("NAME=REASON")},
        {kPhoto, QStringLiteral("A photograph (JPEG or PNG) of the test set-up, kept with the run: copied beside its "
                                "journal, its SHA-256 in the journal, printed in the document. May be repeated."),
         QStringLiteral("FILE")},
        {kEquipment, QStringLiteral("An item of the equipment register the run uses, by its serial number "
                                    "(repeatable)."),
         QStringLiteral("SERIAL")},
        {kAllowOverdue, QStringLiteral("Run with equipment past its calibration due date.")},
    } + HeaderOptions::Options();
}

// The checks go from cheap to costly: options, kind of file, opening, values, number of steps.
// Nothing is started on the instrument until all have passed, and each kind of failure has its own
// exit status.
int RunCommand::Run(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    std::optional<RunArguments> parsed = ArgumentsOf(args, err);
    if (!parsed)
        return EXIT_USAGE;
    if (IsPlan(parsed->strPath))
        return RunPlan(args, *parsed, out, err);
    if (args.isSet(kSkip) || args.isSet(kPdf)) {
        err << "--skip and --pdf are for test plans; report --journal RUN --pdf PATH writes a run's document\n";
        return EXIT_USAGE;
    }
    CKestrixDoc doc;
    if (const std::optional<int> nFailed = FileCommands::OpenDocument(parsed->strPath, std::nullopt, doc, err))
        return *nFailed;
    // What the instrument cannot be given is never sent.
    if (const QString strProblem = BurstPresets::ValueProblem(doc.m_Setting); !strProblem.isEmpty()) {
        err << "The setting cannot be run: " << strProblem << ".\n";
        return EXIT_DAMAGED;
    }
    // A run starts from freshly made steps, as "Test..." does.
    doc.MakeExecList();
    // Counted after MakeExecList, since the steps to run are the ones it makes and not those the
    // file may have held.
    const int nSteps = int(doc.m_listExecData.size());
    if (nSteps == 0) {
        err << CRunSequencer::kNoStep << '\n';
        return EXIT_NOTHING_TO_RUN;
    }
    // Can only be true when --from was given: nFrom is otherwise 1 and there is at least one step
    // here. With 4 steps, --from 4 runs the last one and --from 5 is refused.
    if (parsed->nFrom > nSteps) {
        err << "--from " << parsed->nFrom << ": the setting has " << nSteps << (nSteps == 1 ? " step\n" : " steps\n");
        return EXIT_USAGE;
    }

    // A reader of the events that goes away must not end the run before the instrument is stopped.
    std::signal(SIGPIPE, SIG_IGN);
    // Made before the session and so destroyed after it, because the connection below keeps a
    // reference to the printer.
    RunEventPrinter printer(out, args.isSet(kJson) ? RunEventPrinter::FORMAT_JSON : RunEventPrinter::FORMAT_TEXT);
    CTestProperty header = HeaderOptions::Apply(args, ReportHeaderSettings::Load());
    // The header's operator (--operator) performs the run.
    parsed->session.strOperator = OperatorOf(header.m_strOperator);
    RunSession session(doc, header, parsed->strPath, parsed->session, err);
    // Print returns false when the event could not be written. The stop is queued on the session
    // and runs from its event loop, with the printer's error text copied at the time of the
    // failure.
    QObject::connect(&session, &RunSession::Event, [&printer, &session](const RunEvent& event) {
        // Stopped once the event has been told, not in the middle of telling it.
        if (!printer.Print(event))
            QMetaObject::invokeMethod(
                &session, [&session, strReason = printer.ErrorString()] { session.StopForLostOutput(strReason); },
                Qt::QueuedConnection);
    });
    const int nExit = session.Exec();
    // A run without results gets no report, and its exit status alone says how it ended.
    if (!session.HasResults() || !parsed->bReport)
        return nExit;
    return WriteReport(doc, header, session.Record(), parsed->strReport, printer, nExit);
}
