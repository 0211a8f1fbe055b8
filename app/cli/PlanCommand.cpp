/*
 * Makes, extends and prints test plan files. Plan picks the action by the first positional
 * argument and takes the second as the file. New fills a fresh TestPlan from the options, while
 * AddPort reads the file, lets PortOf build and check one port, and appends it; both end in Save.
 * Show only reads. The option values are checked before Save is reached, so a refused command
 * leaves the file as it was.
 */
#include "app/cli/PlanCommand.h"

#include "app/cli/CliCommand.h"
#include "app/cli/ExitCode.h"
#include "app/cli/FileCommands.h"
#include "data/ItemText.h"
#include "data/MachineType.h"
#include "data/Sentence.h"
#include "lab/TestPlan.h"
#include "run/MonitorSetup.h"

#include <QFileInfo>
#include <cmath>
#include <optional>

namespace {

using namespace BurstPresets;

const QString kTitle = QStringLiteral("title");
const QString kEutModel = QStringLiteral("eut-model");
const QString kEutSerial = QStringLiteral("eut-serial");
const QString kName = QStringLiteral("name");
const QString kKind = QStringLiteral("kind");
const QString kLevel = QStringLiteral("level");
const QString kKiloVolts = QStringLiteral("kv");
const QString kFrequency = QStringLiteral("frequency");
const QString kCoupling = QStringLiteral("coupling");
const QString kPlanCriterion = QStringLiteral("criterion");
const QString kTime = QStringLiteral("time");
const QString kPlanMonitor = QStringLiteral("monitor");

// Holds EXIT_USAGE in every case. New and Plan unwrap it as their exit status; PortOf uses only
// the message, since AddPort returns the status itself.
std::optional<int> Usage(QTextStream& err, const QString& strMessage)
{
    err << "kestrix-cli plan: " << strMessage << '\n';
    return EXIT_USAGE;
}

// Without the option this reads an empty text, so callers test isSet first and can tell a
// criterion not given from a wrong one.
std::optional<PerformanceCriteria::Criterion> CriterionOption(const QCommandLineParser& args)
{
    return PerformanceCriteria::CriterionFromText(args.value(kPlanCriterion));
}

int Save(const TestPlan& plan, const QString& strPath, QTextStream& err)
{
    QString strError;
    if (plan.Save(strPath, strError))
        return EXIT_OK;
    err << CDocFileResult::SaveFailed(strError).m_strMessage << '\n';
    return EXIT_FILE_ERROR;
}

// Both checked options come before the look at the file, so a wrong value is reported even where
// the file exists. A machine type or criterion not given keeps what a new TestPlan has.
int New(const QCommandLineParser& args, const QString& strPath, QTextStream& err)
{
    TestPlan plan;
    if (args.isSet(CliOptions::kMachine)) {
        bool bNumber = false;
        // toUInt also fails on a negative number, so -1 is refused before MachineType::Find is
        // asked.
        plan.m_ulMachineType = args.value(CliOptions::kMachine).toUInt(&bNumber);
        if (!bNumber || !MachineType::Find(int(plan.m_ulMachineType)))
            return *Usage(err, QStringLiteral("--machine needs a machine type number (1 or 17)"));
    }
    if (args.isSet(kPlanCriterion)) {
        const std::optional<PerformanceCriteria::Criterion> criterion = CriterionOption(args);
        if (!criterion)
            return *Usage(err, QStringLiteral("--criterion is one of A, B, C, none"));
        plan.m_nCriterion = *criterion;
    }
    // Save comes only after this test, so an existing plan is replaced by --force alone.
    if (QFileInfo::exists(strPath) && !args.isSet(CliOptions::kForce)) {
        err << strPath << " already exists; --force replaces it\n";
        return EXIT_FILE_ERROR;
    }
    plan.m_strTitle = args.value(kTitle);
    plan.m_strEutModel = args.value(kEutModel);
    plan.m_strEutSerial = args.value(kEutSerial);
    return Save(plan, strPath, err);
}

// The port the options describe, from the presets of its kind and level;
// none, having said why, when they do not make one.
std::optional<PlanPort> PortOf(const QCommandLineParser& args, const TestPlan& plan, QTextStream& err)
{
    const std::optional<PortKind> kind = KindFromText(args.value(kKind));
    const std::optional<Level> level = LevelFromText(args.value(kLevel));
    // Text that is no number reaches FrequencyFromKHz as 0. Only a missing option means 5 kHz.
    const std::optional<Frequency> frequency =
        args.isSet(kFrequency) ? FrequencyFromKHz(args.value(kFrequency).toInt()) : Frequency::kHz5;
    bool bKv = !args.isSet(kKiloVolts);
    const double dKv = args.value(kKiloVolts).toDouble(&bKv);
    bool bTime = !args.isSet(kTime);
    const int nSeconds = args.value(kTime).toInt(&bTime);
    // The options above are read without complaint, and this chain then reports the first problem
    // only. The order matters: the later branches dereference level and the last one kind and
    // frequency too, which the earlier ones have shown to be set.
    if (!args.isSet(kName)) {
        Usage(err, QStringLiteral("add-port needs --name"));
    } else if (!kind) {
        Usage(err, QStringLiteral("--kind is one of ac, dc, pe, signal"));
    } else if (!level) {
        Usage(err, QStringLiteral("--level is one of 1, 2, 3, 4, X"));
    } else if (!frequency) {
        Usage(err, QStringLiteral("--frequency is 5 or 100 (kHz)"));
    } else if (args.isSet(kKiloVolts) && (!bKv || !std::isfinite(dKv) || dKv <= 0 || dKv > 100)) {
        Usage(err, QStringLiteral("--kv needs a voltage in kV, e.g. 2 or 0.25"));
    } else if (*level == Level::X && !args.isSet(kKiloVolts)) {
        // The other levels have a preset voltage to fall back on; X has none.
        Usage(err, QStringLiteral("level X needs --kv: the plan sets its voltage"));
    } else if (args.isSet(kTime) && (!bTime || nSeconds < 1)) {
        Usage(err, QStringLiteral("--time needs the seconds per polarity, from 1"));
    } else if (args.isSet(kPlanCriterion) && !CriterionOption(args)) {
        Usage(err, QStringLiteral("--criterion is one of A, B, C, none"));
    } else {
        // Rounded, not cut off: 1.005 times 1000 is slightly below 1005 in binary, and a plain
        // cast would give 1004 V. --kv 0.25 gives 250. Without --kv this is 0.
        const int32_t lVolts = int32_t(std::lround(dKv * 1000));
        PlanPort port = plan.MakePort(args.value(kName), *kind, *level, *frequency, lVolts);
        // Only a given --kv is set over the voltage of the new port; otherwise the 0 in lVolts
        // would replace the preset.
        if (args.isSet(kKiloVolts))
            port.m_setting.m_valVolt.m_lValue = lVolts;
        if (args.isSet(kTime))
            port.m_setting.m_lTestTime = nSeconds;
        if (args.isSet(kPlanCriterion))
            port.m_nCriterion = *CriterionOption(args);
        QString strError;
        if (args.isSet(kCoupling)) {
            // The plan's machine type goes along, as the coupling is read for that machine and not
            // on its text alone.
            const std::optional<Coupling> coupling = CouplingFromText(args.value(kCoupling), plan.m_ulMachineType, strError);
            if (!coupling) {
                Usage(err, QStringLiteral("--coupling: ") + strError);
                return std::nullopt;
            }
            SetCoupling(port.m_setting, *coupling);
        }
        for (const QString& strMonitor : args.values(kPlanMonitor)) {
            // Parsed only to find mistakes now rather than at the run; the port keeps the text as
            // it was typed.
            if (!MonitorSetup::Parse(strMonitor, strError)) {
                Usage(err, QStringLiteral("--monitor %1: %2").arg(strMonitor, strError));
                return std::nullopt;
            }
            port.m_monitors.append(strMonitor);
        }
        // Asked last, when voltage, time, criterion, coupling and monitors are all in place, so
        // the plan judges the port as it would be saved. An empty text means no problem.
        if (strError = plan.PortProblem(port); strError.isEmpty())
            return port;
        err << Sentence(QStringLiteral("The port \"%1\" is refused: %2").arg(port.m_strName, strError)) << '\n';
    }
    // Every refusal in the chain ends here with its message already printed, so the caller adds
    // none.
    return std::nullopt;
}

// Adds the port behind those the plan has and writes the whole plan back. Reading failures take
// their exit status from the result, while a port that cannot be made, even one the plan refuses,
// counts as a usage error.
int AddPort(const QCommandLineParser& args, const QString& strPath, QTextStream& err)
{
    CDocFileResult result;
    std::optional<TestPlan> plan = TestPlan::Read(strPath, result);
    if (!plan) {
        err << result.m_strMessage << '\n';
        return FileCommands::ExitStatus(result);
    }
    std::optional<PlanPort> port = PortOf(args, *plan, err);
    if (!port)
        return EXIT_USAGE;
    plan->m_ports.push_back(std::move(*port));
    return Save(*plan, strPath, err);
}

// Hours are neither padded nor wrapped into days: 3725 seconds give 1:02:05 and 90000 give
// 25:00:00.
QString TimeText(int64_t nSeconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(nSeconds / 3600)
        .arg(nSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(nSeconds % 60, 2, 10, QLatin1Char('0'));
}

// The header, then one port a line separated by tabs, then the totals.
int Show(const QString& strPath, QTextStream& out, QTextStream& err)
{
    CDocFileResult result;
    const std::optional<TestPlan> plan = TestPlan::Read(strPath, result);
    if (!plan) {
        err << result.m_strMessage << '\n';
        return FileCommands::ExitStatus(result);
    }
    // An empty field still gets its label and tabs, so a reader that splits the lines finds each
    // value in the same column.
    out << "Plan\t" << plan->m_strPlanId << '\t' << plan->m_strRevision << '\n'
        << "Title\t" << plan->m_strTitle << '\n'
        << "EUT\t" << plan->m_strEutModel << '\t' << plan->m_strEutSerial << '\t' << plan->m_strEutDescription << '\n'
        << "Customer\t" << plan->m_strCustomer << '\n'
        << "Prepared by\t" << plan->m_strPreparedBy << '\n'
        << "Reviewed by\t" << plan->m_strReviewedBy << '\n'
        << "Machine\t" << MachineType::DisplayName(int(plan->m_ulMachineType)) << '\n'
        << "Criterion\t" << PerformanceCriteria::Text(plan->m_nCriterion) << '\n'
        << "#\tPort\tKind\tCoupling\tLevel\tkV\tkHz\tPolarities\tTime/polarity [s]\tCriterion\tSteps\tDeviations\n";
    int nPort = 0;
    // The cells follow the order of the heading above, and a change to one needs the other.
    // Deviations are joined with "; " because a tab would start a new column.
    for (const PlanPort& port : plan->m_ports) {
        const CSettingData& s = port.m_setting;
        out << ++nPort << '\t' << port.m_strName << '\t' << KindName(port.m_nKind) << '\t'
            << CouplingText(CouplingOf(s)) << '\t' << LevelText(port.m_nLevel) << '\t'
            << KiloVoltText(s.m_valVolt.m_lValue) << '\t' << s.GetItemText(ITEM_FREQUENCY) << '\t'
            << s.GetItemText(ITEM_POLARITY) << '\t' << s.m_lTestTime << '\t' << PerformanceCriteria::Text(port.m_nCriterion)
            << '\t' << port.StepCount() << '\t' << port.Deviations().join(QStringLiteral("; ")) << '\n';
    }
    // A second pass keeps the port table in one piece. Monitor lines carry the port's name to tie
    // them to their row, and a port without monitors gets no line.
    for (const PlanPort& port : plan->m_ports) {
        if (!port.m_monitors.isEmpty())
            out << "Monitors\t" << port.m_strName << '\t' << port.m_monitors.join(QStringLiteral("; ")) << '\n';
    }
    out << "Steps\t" << plan->StepCount() << '\n' << "Test time\t" << TimeText(plan->TestSeconds()) << '\n';
    return EXIT_OK;
}

} // namespace

// One list serves all the actions, and each help text opens with the action it belongs to. An
// action does not look at the options of another: new ignores --kv, and show reads none.
QList<QCommandLineOption> PlanCommand::Options()
{
    return {
        {CliOptions::kMachine, QStringLiteral("new: the machine type of the plan, 1 or 17 (default 1)."),
         QStringLiteral("N")},
        {kTitle, QStringLiteral("new: the plan's title."), QStringLiteral("T")},
        {kEutModel, QStringLiteral("new: the model of the equipment under test."), QStringLiteral("M")},
        {kEutSerial, QStringLiteral("new: the serial number of the equipment under test."), QStringLiteral("S")},
        {CliOptions::kForce, QStringLiteral("new: replace FILE if it exists.")},
        {kName, QStringLiteral("add-port: the port's name, e.g. \"AC mains\"."), QStringLiteral("NAME")},
        {kKind, QStringLiteral("add-port: what the port is: AC power, DC power, protective earth, signal/control."),
         QStringLiteral("ac|dc|pe|signal")},
        {kLevel, QStringLiteral("add-port: the test level; its preset voltage by kind (X: set by --kv)."),
         QStringLiteral("1|2|3|4|X")},
        {kKiloVolts, QStringLiteral("add-port: the test voltage in kV, where it differs from the preset."),
         QStringLiteral("KV")},
        {kFrequency, QStringLiteral("add-port: the repetition frequency preset in kHz (default 5)."),
         QStringLiteral("5|100")},
        {kCoupling, QStringLiteral("add-port: the coupling network on the lines given (e.g. cdn:L1,N,PE), or the "
                                   "capacitive clamp (default by kind: ac L1,N,PE; dc L1,N; pe PE; signal clamp)."),
         QStringLiteral("cdn:LINES|clamp")},
        {kPlanCriterion, QStringLiteral("new: the plan's required criterion; add-port: the port's (default the plan's)."),
         QStringLiteral("A|B|C")},
        {kTime, QStringLiteral("add-port: the test time per polarity in seconds (default 60)."),
         QStringLiteral("SECONDS")},
        {kPlanMonitor, QStringLiteral("add-port: a monitor of the EUT for this port's run, in place of the program's "
                                  "(tcp:HOST:PORT, cmd:PROGRAM [ARGS] or serial:DEVICE:BAUD:PATTERN, as run "
                                  "--monitor takes it); may be given more than once."),
         QStringLiteral("MONITOR")},
    };
}

// value gives an empty text for a missing argument, so a call without an action ends in the usage
// message like an unknown one.
int PlanCommand::Plan(const QCommandLineParser& args, QTextStream& out, QTextStream& err)
{
    const QString strAction = args.positionalArguments().value(0);
    const QString strPath = args.positionalArguments().value(1);
    if (strAction == QLatin1String("new"))
        return New(args, strPath, err);
    if (strAction == QLatin1String("add-port"))
        return AddPort(args, strPath, err);
    if (strAction == QLatin1String("show"))
        return Show(strPath, out, err);
    return *Usage(err, QStringLiteral("the actions are new, add-port and show"));
}
