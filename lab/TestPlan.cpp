/*
 * Turns a test plan into JSON and back, and takes a plan only whole: a field that fails its check
 * refuses the lot. Read bounds and parses the file and hands the object to FromJson, which checks
 * the header first, then builds each port and tests it with PortProblem against those already
 * taken. Save runs HeaderProblem and PortProblem before it writes, so both directions share these
 * rules. A port's setting travels as base64 of a setting document; the readable fields beside it
 * are derived on writing and ignored on reading. Bytes feeds both the saved file and the hash.
 */
#include "lab/TestPlan.h"

#include "data/CKestrixDoc.h"
#include "data/MachineType.h"
#include "data/SafeFile.h"
#include "data/Sha256.h"
#include "data/Sentence.h"
#include "data/TypedText.h"

#include <QBuffer>
#include <algorithm>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using namespace BurstPresets;

const QString kNotAPlan = QStringLiteral("This file is not a KESTRIX test plan.");
// The keys are the file format and part of the hashed bytes: renaming one makes existing plans
// read as if the field were missing, and changes every plan's hash.
const QString kFormat = QStringLiteral("format");
const QString kVersion = QStringLiteral("version");
const QString kPlanId = QStringLiteral("plan-id");
const QString kRevision = QStringLiteral("revision");
const QString kTitle = QStringLiteral("title");
const QString kEut = QStringLiteral("eut");
const QString kModel = QStringLiteral("model");
const QString kSerial = QStringLiteral("serial");
const QString kDescription = QStringLiteral("description");
const QString kCustomer = QStringLiteral("customer");
const QString kPreparedBy = QStringLiteral("prepared-by");
const QString kReviewedBy = QStringLiteral("reviewed-by");
const QString kMachineType = QStringLiteral("machine-type");
const QString kCriterion = QStringLiteral("criterion");
const QString kPorts = QStringLiteral("ports");
const QString kName = QStringLiteral("name");
const QString kKind = QStringLiteral("kind");
const QString kLevel = QStringLiteral("level");
const QString kFrequency = QStringLiteral("frequency-khz");
const QString kNotes = QStringLiteral("notes");
const QString kSetting = QStringLiteral("setting");
// Optional: a plan without the port's own monitors reads and hashes as before.
const QString kMonitors = QStringLiteral("monitors");
// The colon belongs to the prefix, so "tcp" alone is refused. The message in PortFromJson lists
// the same three kinds and must follow a change here.
const QString kMonitorKinds[] = {QStringLiteral("tcp:"), QStringLiteral("cmd:"), QStringLiteral("serial:")};
// Written for readers of the file; the setting is what runs.
const QString kCoupling = QStringLiteral("coupling");
const QString kKiloVolts = QStringLiteral("kv");
const QString kPolarities = QStringLiteral("polarities");
const QString kSeconds = QStringLiteral("time-per-polarity-s");
const QString kDeviations = QStringLiteral("deviations");

// The decoded bytes are a whole setting document, so they go through CKestrixDoc's own loader by
// way of a memory buffer, and its message becomes the port's error.
std::optional<CSettingData> SettingFromBase64(const QJsonValue& value, uint32_t ulMachineType, QString& strError)
{
    // Without the abort option Qt skips characters that are not base64 and decodes the rest, so a
    // damaged text could pass as other bytes. A value that is no string turns into an empty text,
    // which decodes without error; hence the separate isString test below.
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!value.isString() || !decoded) {
        strError = QStringLiteral("its setting is not base64 text");
        return std::nullopt;
    }
    // QBuffer keeps a pointer to this array rather than a copy, so the array must outlive the
    // buffer.
    QByteArray bytes = *decoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CKestrixDoc doc;
    const CDocFileResult result = doc.LoadFile(buffer, ulMachineType);
    // An empty setting is refused whatever the loader said of it, and gets its own message.
    if (!result.Ok() || bytes.isEmpty()) {
        strError = bytes.isEmpty() ? QStringLiteral("its setting is empty") : result.m_strMessage;
        return std::nullopt;
    }
    return doc.m_Setting;
}

// Everything from the coupling to the deviations is worked out from the setting, so editing those
// fields in the file has no effect on a run. A voltage of 2500 is written as 2.5 kV; the
// polarities are a count of the two low bits of m_ulPola, so 3 is written as 2 and either bit
// alone as 1.
QJsonObject PortToJson(const PlanPort& port)
{
    const CSettingData& s = port.m_setting;
    QJsonObject object{{kName, port.m_strName},
            {kKind, KindText(port.m_nKind)},
            {kLevel, LevelText(port.m_nLevel)},
            {kFrequency, FrequencyKHz(port.m_nFrequency)},
            {kCriterion, PerformanceCriteria::Text(port.m_nCriterion)},
            {kNotes, port.m_strNotes},
            {kCoupling, CouplingText(CouplingOf(s))},
            {kKiloVolts, s.m_valVolt.m_lValue / 1000.0},
            {kPolarities, int((s.m_ulPola & 1) != 0) + int((s.m_ulPola & 2) != 0)},
            {kSeconds, s.m_lTestTime},
            {kDeviations, QJsonArray::fromStringList(port.Deviations())},
            {kSetting, QString::fromLatin1(CKestrixDoc::SettingBytes(s).toBase64())}};
    if (!port.m_monitors.isEmpty())
        object.insert(kMonitors, QJsonArray::fromStringList(port.m_monitors));
    return object;
}

// The texts of the port's monitors, each of a kind the program knows; none
// when the field is there and is not such a list.
std::optional<QStringList> MonitorsFromJson(const QJsonValue& value)
{
    QStringList monitors;
    // A missing field is valid and gives an empty list. A JSON null is not undefined and is
    // refused by the array test below.
    if (value.isUndefined())
        return monitors;
    for (const QJsonValue& monitor : value.toArray()) {
        const QString strText = monitor.toString();
        // An element that is no string reads as an empty text, which has none of the prefixes, so
        // it refuses the list too.
        if (std::none_of(std::begin(kMonitorKinds), std::end(kMonitorKinds),
                         [&](const QString& strKind) { return strText.startsWith(strKind); }))
            return std::nullopt;
        monitors.append(strText);
    }
    // toArray gives an empty array for a value of another type, so the loop alone would take a
    // plain string for an empty list.
    if (!value.isArray())
        return std::nullopt;
    return monitors;
}

// strError must be empty on entry, since a text in it is what marks a failed field below. The
// fields are all parsed first and the first bad one, in the order of the tests, is reported.
std::optional<PlanPort> PortFromJson(const QJsonObject& object, uint32_t ulMachineType, QString& strError)
{
    PlanPort port;
    port.m_strName = object.value(kName).toString();
    const std::optional<PortKind> kind = KindFromText(object.value(kKind).toString());
    const std::optional<Level> level = LevelFromText(object.value(kLevel).toString());
    // A missing or fractional number reads as 0, which is no preset, so it is refused like any
    // other wrong frequency.
    const std::optional<Frequency> frequency = FrequencyFromKHz(object.value(kFrequency).toInt());
    // A missing criterion reads as an empty text and is refused: a port without one must say
    // "none".
    const std::optional<PerformanceCriteria::Criterion> criterion =
        PerformanceCriteria::CriterionFromText(object.value(kCriterion).toString());
    const std::optional<QStringList> monitors = MonitorsFromJson(object.value(kMonitors));
    if (!kind)
        strError = QStringLiteral("its kind is not one of ac, dc, pe, signal");
    else if (!level)
        strError = QStringLiteral("its level is not one of 1, 2, 3, 4, X");
    else if (!frequency)
        strError = QStringLiteral("its frequency is not 5 or 100 kHz");
    else if (!criterion)
        strError = QStringLiteral("its criterion is not one of A, B, C, none");
    else if (!monitors)
        strError = QStringLiteral("its monitors are not a list of tcp:, cmd: and serial: monitors");
    if (!strError.isEmpty())
        return std::nullopt;
    const std::optional<CSettingData> setting = SettingFromBase64(object.value(kSetting), ulMachineType, strError);
    if (!setting)
        return std::nullopt;
    port.m_nKind = *kind;
    port.m_nLevel = *level;
    port.m_nFrequency = *frequency;
    port.m_nCriterion = *criterion;
    port.m_strNotes = object.value(kNotes).toString();
    port.m_monitors = *monitors;
    port.m_setting = *setting;
    // The port's level wins over the one stored in the setting, so the two cannot disagree. The
    // cast works because Level has the values of the setting's choice: X becomes 4.
    port.m_setting.m_nIecLevel = int32_t(*level);
    return port;
}

// nIndex counts from 0 and the label from 1. The name is filled in last, so a "%1" typed in it is
// not taken for a placeholder.
QString PortLabel(int nIndex, const QString& strName)
{
    return QStringLiteral("Port %1 \"%2\"").arg(nIndex + 1).arg(strName);
}

} // namespace

QStringList PlanPort::Deviations() const
{
    return BurstPresets::Deviations(m_setting, m_nKind, m_nLevel, m_nFrequency);
}

QString PlanPort::CouplingPrompt() const
{
    const Coupling coupling = CouplingOf(m_setting);
    if (coupling.bClamp)
        return QStringLiteral("Connect the capacitive clamp to '%1', then press OK").arg(m_strName);
    // mid(4) drops the "cdn:" in front, so "cdn:L1,N,PE" is shown as "L1, N, PE". Both texts go
    // into one arg call, which leaves a "%2" in the port's name alone.
    return QStringLiteral("Connect '%1' to the coupling network on %2, then press OK")
        .arg(m_strName, CouplingText(coupling).mid(4).replace(u',', QStringLiteral(", ")));
}

CKestrixDoc PlanPort::Document(const QString& strPlanPath) const
{
    CKestrixDoc doc;
    doc.m_Setting = m_setting;
    // The steps are made from the document's setting, so the setting has to be in place first.
    doc.MakeExecList();
    doc.m_strFilePath = strPlanPath;
    return doc;
}

// The port is only returned, neither checked nor added to the plan; PortProblem tells whether it
// can join. It takes the plan's criterion as it is now, and a later change of the plan's does not
// reach it.
PlanPort TestPlan::MakePort(const QString& strName, PortKind nKind, Level nLevel, Frequency nFrequency,
                            int32_t lVoltsForX) const
{
    PlanPort port;
    port.m_strName = strName;
    port.m_nKind = nKind;
    port.m_nLevel = nLevel;
    port.m_nFrequency = nFrequency;
    port.m_nCriterion = m_nCriterion;
    port.m_setting = MakeSetting(m_ulMachineType, nKind, nLevel, nFrequency, lVoltsForX);
    return port;
}

QString TestPlan::HeaderProblem() const
{
    for (const auto& [szField, strText] : {std::pair{"plan id", m_strPlanId}, {"revision", m_strRevision}, {"title", m_strTitle},
                                           {"EUT model", m_strEutModel}, {"EUT serial", m_strEutSerial},
                                           {"EUT description", m_strEutDescription}, {"customer", m_strCustomer},
                                           {"prepared by", m_strPreparedBy}, {"reviewed by", m_strReviewedBy}}) {
        // The answer is a fragment that starts with the field's name, to be put after "The plan's
        // "; only the first bad text is named.
        if (const QString strProblem = TypedText::Problem(strText); !strProblem.isEmpty())
            return QLatin1String(szField) + u' ' + strProblem;
    }
    return {};
}

// Gives the first problem as a fragment to follow the port's label, or an empty text when the port
// may join. The notes are the one text checked with LINES_ALLOWED.
QString TestPlan::PortProblem(const PlanPort& port, int nSkip) const
{
    if (port.m_strName.trimmed().isEmpty())
        return QStringLiteral("a port needs a name");
    if (const QString strProblem = TypedText::Problem(port.m_strName); !strProblem.isEmpty())
        return "its name " + strProblem;
    if (const QString strProblem = TypedText::Problem(port.m_strNotes, TypedText::LINES_ALLOWED); !strProblem.isEmpty())
        return "its notes " + strProblem;
    // nSkip is the port's own index when it is already in the plan, so it does not clash with
    // itself; the default -1 matches no index and compares with all ports. Names are compared
    // exactly, so "Mains" and "mains" are two ports.
    for (int i = 0; i < int(m_ports.size()); ++i) {
        if (i != nSkip && m_ports[size_t(i)].m_strName == port.m_strName)
            return QStringLiteral("the plan has a port \"%1\" already").arg(port.m_strName);
    }
    if (port.m_setting.m_ulMachineType != m_ulMachineType)
        return QStringLiteral("its setting is for %1, the plan for %2")
            .arg(MachineType::DisplayName(int(port.m_setting.m_ulMachineType)),
                 MachineType::DisplayName(int(m_ulMachineType)));
    if (port.StepCount() == 0)
        return QStringLiteral("its setting makes no step");
    // Exactly 32 monitors pass; 33 are refused.
    if (port.m_monitors.size() > PlanPort::kMaxMonitors)
        return QStringLiteral("it has %1 monitors, more than the %2 that may watch a run")
            .arg(port.m_monitors.size())
            .arg(PlanPort::kMaxMonitors);
    return RangeProblem(port.m_setting);
}

int64_t TestPlan::StepCount() const
{
    int64_t nSteps = 0;
    for (const PlanPort& port : m_ports)
        nSteps += port.StepCount();
    return nSteps;
}

// Adds steps times seconds per step: ports of 2 and 3 steps at 60 s give 120 + 180 = 300.
int64_t TestPlan::TestSeconds() const
{
    int64_t nSeconds = 0;
    for (const PlanPort& port : m_ports)
        nSeconds += port.TestSeconds();
    return nSeconds;
}

// QJsonObject sorts its keys, so the order they are listed in does not matter to the bytes. The
// array keeps the test order, so moving a port changes the hash. The machine type is widened to
// qint64, which holds every uint32_t value.
QJsonObject TestPlan::ToJson() const
{
    QJsonArray ports;
    for (const PlanPort& port : m_ports)
        ports.append(PortToJson(port));
    return {{kFormat, kFormatName},
            {kVersion, kFormatVersion},
            {kPlanId, m_strPlanId},
            {kRevision, m_strRevision},
            {kTitle, m_strTitle},
            {kEut, QJsonObject{{kModel, m_strEutModel},
                               {kSerial, m_strEutSerial},
                               {kDescription, m_strEutDescription},
                               {kCustomer, m_strCustomer}}},
            {kPreparedBy, m_strPreparedBy},
            {kReviewedBy, m_strReviewedBy},
            {kMachineType, qint64(m_ulMachineType)},
            {kCriterion, PerformanceCriteria::Text(m_nCriterion)},
            {kPorts, ports}};
}

std::optional<TestPlan> TestPlan::FromJson(const QJsonObject& object, CDocFileResult& result)
{
    // The result starts as damaged, so most refusals below only fill in the message. strError
    // refers to the message inside result and stays valid when result is assigned anew.
    result = {CDocFileResult::DOC_DAMAGED, {}};
    QString& strError = result.m_strMessage;
    if (object.value(kFormat).toString() != kFormatName) {
        result = {CDocFileResult::DOC_NOT_OUR_FILE, kNotAPlan};
        return std::nullopt;
    }
    // A missing or non-integer version becomes -1 and is reported as damaged; 2 is reported as
    // needing a newer program.
    const int nVersion = object.value(kVersion).toInt(-1);
    if (nVersion != kFormatVersion) {
        result.m_nCode = CDocFileResult::DOC_VERSION_ERROR;
        strError = nVersion > kFormatVersion
            ? QStringLiteral("The plan is of format version %1; this program reads version %2. "
                             "Open it with a newer program.").arg(nVersion).arg(kFormatVersion)
            : QStringLiteral("The plan's format version is missing or damaged.");
        return std::nullopt;
    }
    TestPlan plan;
    const QJsonObject eut = object.value(kEut).toObject();
    plan.m_strPlanId = object.value(kPlanId).toString();
    plan.m_strRevision = object.value(kRevision).toString();
    plan.m_strTitle = object.value(kTitle).toString();
    plan.m_strEutModel = eut.value(kModel).toString();
    plan.m_strEutSerial = eut.value(kSerial).toString();
    plan.m_strEutDescription = eut.value(kDescription).toString();
    plan.m_strCustomer = eut.value(kCustomer).toString();
    plan.m_strPreparedBy = object.value(kPreparedBy).toString();
    plan.m_strReviewedBy = object.value(kReviewedBy).toString();
    plan.m_ulMachineType = uint32_t(object.value(kMachineType).toInteger());
    if (const QString strProblem = plan.HeaderProblem(); !strProblem.isEmpty()) {
        strError = Sentence("The plan's " + strProblem);
        return std::nullopt;
    }
    const std::optional<PerformanceCriteria::Criterion> criterion =
        PerformanceCriteria::CriterionFromText(object.value(kCriterion).toString());
    // When both are bad the message names the criterion.
    if (!MachineType::Find(int(plan.m_ulMachineType)) || !criterion) {
        strError = QStringLiteral("The plan's %1 is damaged.")
                       .arg(criterion ? QStringLiteral("machine type") : QStringLiteral("criterion"));
        return std::nullopt;
    }
    plan.m_nCriterion = *criterion;
    // A missing list reads as empty, and a plan without ports is accepted.
    const QJsonArray ports = object.value(kPorts).toArray();
    if (ports.size() > kMaxPorts) {
        strError = QStringLiteral("The plan has %1 ports; a plan holds at most %2.").arg(ports.size()).arg(kMaxPorts);
        return std::nullopt;
    }
    for (int i = 0; i < ports.size(); ++i) {
        const QJsonObject portObject = ports.at(i).toObject();
        QString strPortError;
        std::optional<PlanPort> port = PortFromJson(portObject, plan.m_ulMachineType, strPortError);
        // Checked before the port is added, so it is compared with the earlier ports only: of two
        // with the same name, the second is reported.
        if (port)
            strPortError = plan.PortProblem(*port);
        if (!strPortError.isEmpty()) {
            // The name comes from the JSON because there may be no port to ask.
            strError = Sentence(QStringLiteral("%1: %2").arg(PortLabel(i, portObject.value(kName).toString()), strPortError));
            return std::nullopt;
        }
        plan.m_ports.push_back(std::move(*port));
    }
    // The damaged code from the start is cleared only here, once every port has passed.
    result = {};
    return plan;
}

std::optional<TestPlan> TestPlan::Read(const QString& strPath, CDocFileResult& result)
{
    QFile file;
    QString strError;
    if (!SafeFile::OpenForReading(file, strPath, strError)) {
        result = CDocFileResult::OpenFailed(CDocFileResult::DOC_FILE_ERROR, strError);
        return std::nullopt;
    }
    // One byte beyond the limit is enough to tell a file of exactly 8 MiB, which is taken, from a
    // larger one, without loading the rest.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    // A failed read can return fewer bytes or none, which would otherwise be reported as damaged
    // JSON.
    if (file.error() != QFileDevice::NoError) {
        result = CDocFileResult::OpenFailed(CDocFileResult::DOC_FILE_ERROR, file.errorString());
        return std::nullopt;
    }
    if (bytes.size() > kMaxFileBytes) {
        result = {CDocFileResult::DOC_NOT_OUR_FILE,
                  QStringLiteral("The plan file is larger than %1 MiB: it is no plan of this program.")
                      .arg(kMaxFileBytes / (1024 * 1024))};
        return std::nullopt;
    }
    QJsonParseError parsed;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError) {
        result = {CDocFileResult::DOC_DAMAGED, QStringLiteral("The plan file is damaged at byte %1: %2.")
                                                   .arg(parsed.offset)
                                                   .arg(parsed.errorString())};
        return std::nullopt;
    }
    // Valid JSON with an array at the top is no plan and gets the same answer as a wrong format
    // name.
    if (!json.isObject()) {
        result = {CDocFileResult::DOC_NOT_OUR_FILE, kNotAPlan};
        return std::nullopt;
    }
    return FromJson(json.object(), result);
}

QByteArray TestPlan::Bytes() const
{
    return QJsonDocument(ToJson()).toJson(QJsonDocument::Indented);
}

// Hashes the plan as it would be written now, not the file it was read from. The derived fields
// count too, so a change in how a deviation or coupling is worded changes the hash of an unchanged
// plan. The result is the raw digest, not hex text.
QByteArray TestPlan::Sha256() const
{
    const QByteArray bytes = Bytes();
    const ::Sha256::Digest digest = ::Sha256::Of(bytes.constData(), size_t(bytes.size()));
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()));
}

// A text the plan could not be read back with is refused before it is written.
bool TestPlan::Save(const QString& strPath, QString& strError) const
{
    strError = HeaderProblem();
    if (!strError.isEmpty()) {
        strError = Sentence("The plan's " + strError);
        return false;
    }
    for (size_t i = 0; i < m_ports.size(); ++i) {
        // The port is in the list already, so its own index is skipped or each name would count as
        // taken.
        if (const QString strProblem = PortProblem(m_ports[i], int(i)); !strProblem.isEmpty()) {
            strError = Sentence(QStringLiteral("%1: %2").arg(PortLabel(int(i), m_ports[i].m_strName), strProblem));
            return false;
        }
    }
    // Reached only when all checks have passed, so a refused plan leaves the file at strPath as it
    // was.
    return SafeFile::ReplaceWith(strPath, Bytes(), strError);
}
