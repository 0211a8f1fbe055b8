/*
 * Lays out a burst immunity test report and saves it as a PDF. SaveInFolder and CreateAt both have
 * WriteInto check the input and write the document into a private work folder, then publish it
 * under its final name. WriteFile runs Lay twice, without a painter to count the pages and then
 * with one to paint them, so both runs must take the same heights. Lay puts down the front, then
 * this writer's own run or, after AddPort, the ports' summary and each added port's run. A cancel
 * travels back up as false to WriteInto.
 */
#include "report/PdfReportWriter.h"

#include "data/CSettingData.h"
#include "data/ItemText.h"
#include "data/PrivateFolder.h"
#include "data/SafeFile.h"
#include "data/ZonedTime.h"
#include "records/CTestProperty.h"
#include "report/GetSettingItemTitle.h"
#include "report/MandatoryFields.h"
#include "report/OverallResult.h"
#include "report/PdfPageFlow.h"
#include "report/PdfTableLayout.h"
#include "report/ReportFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <vector>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// WriteInto refuses to write when this family is missing, since a substitute font would change the
// measured heights and the look of the document.
const QString kFamily = QStringLiteral("DejaVu Sans");
const QString kWorkFolderPrefix = QStringLiteral(".kestrix-report-");
// The document's name inside the work folder; Publish gives it the final one, so a half-written
// file does not appear under a report's name.
const QString kWorkName = QStringLiteral("report.pdf");
constexpr int kResolution = 600;
// Bounds the search in SaveInFolder, which would otherwise go on for as long as names are taken.
constexpr int kMaxNameTries = 1000;

using Row = std::array<QString, 2>;

// Title and value of a field share the width 1 to 3: on a width of 160 mm the title gets 40 mm and
// the value 120 mm.
constexpr double kFieldShares[] = {1, 3};
constexpr double kWholeWidth[] = {1};

// One column of the step table. A column with an item number is filled by StepCells from the step
// itself; one with 0 needs its own line there, or its cell keeps what the row before left in it.
struct StepColumn {
    const char16_t* szTitle;
    int nItem; // 0: not an item of the step
    double dWeight;
};

// Positions in kStepColumns of the cells that code fills or names one by one. The jumps to 7 and 9
// leave out columns 1 to 6 and 8, which are filled through their item numbers, so moving a column
// in the table means changing these values too.
enum {
    COL_STEP,
    COL_LINES = 7,
    COL_TEST_TIME = 9,
    COL_EXPOSURE,
    COL_OBSERVED,
    COL_EFFECT,
    COL_DURATION,
    COL_RESULT,
    COL_COMMENT,
    COL_COUNT
};

// The header declares StepCells with kStepCells because this enum is not visible there; a column
// added here alone stops the build.
static_assert(COL_COUNT == PdfReportWriter::kStepCells, "the writer's row of cells");

// The weights share out what the widest texts leave of the page's width:
// mostly to the free texts.
constexpr StepColumn kStepColumns[COL_COUNT] = {
    {u"Step", 0, 0},
    {u"Polarity", ITEM_POLARITY, 0},
    {u"Voltage [V]", ITEM_VOLTAGE, 0},
    {u"Frequency [kHz]", ITEM_FREQUENCY, 0},
    {u"Pulses", ITEM_PULSE, 0},
    {u"Burst duration [ms]", ITEM_BURST_DURA, 0},
    {u"Burst period [ms]", ITEM_BURST_PERIOD, 0},
    {u"Lines", 0, 0},
    {u"Angle [°]", ITEM_ANGLE, 0},
    {u"Test time", 0, 0},
    {u"Exposure [s]", 0, 0},
    {u"Observed class", 0, 0},
    {u"Effect and observations", 0, 3},
    {u"Duration [s]", 0, 0},
    {u"Result", ITEM_RESULT, 0},
    {u"Comment", ITEM_COMMENT, 4},
};

// The setting in words, as the program's summary names it; the pulse output
// (a clamp) has no lines to couple to and no synchronisation.
constexpr int kSettingItems[] = {
    ITEM_POLARITY, ITEM_VOLTAGE,      ITEM_FREQUENCY, ITEM_BURST_PERIOD, ITEM_PULSE, ITEM_BURST_DURA,
    ITEM_OUTPUT_PORT, ITEM_OUTPUT_LINES, ITEM_INJ,    ITEM_SYNC,         ITEM_ANGLE, ITEM_TEST_HOUR,
};
constexpr int kNotOnTheClamp[] = {ITEM_INJ, ITEM_SYNC, ITEM_ANGLE};

// What a monitor saw may be a long capture of its output: the document shows
// its beginning, the journal and the workbook keep all of it.
constexpr qsizetype kMaxObservationChars = 500;

QString Shortened(const QString& strText)
{
    if (strText.size() <= kMaxObservationChars)
        return strText;
    // A text of 620 characters gives its first 500 and a note of 120 more; one of exactly 500
    // passes unchanged above.
    return strText.left(kMaxObservationChars) + QStringLiteral("… (%1 characters more in the journal)").arg(strText.size() - kMaxObservationChars);
}

// The lines the burst is coupled to ("L1, N, PE"), or the clamp on the pulse output.
QString CoupledLines(const CExecData& step)
{
    // Output port 0 is the one that couples to lines; for any other value the step's coupling item
    // is not read.
    return step.m_nOutputPort == 0 ? step.GetItemText(ITEM_INJ) : QStringLiteral("clamp");
}

QString TestTimeText(int32_t lSeconds)
{
    // Hours are neither padded nor wrapped at a day: 3725 s gives 1:02:05 and 90000 s gives
    // 25:00:00.
    return QString("%1:%2:%3")
        .arg(lSeconds / 3600)
        .arg(lSeconds / 60 % 60, 2, 10, QChar('0'))
        .arg(lSeconds % 60, 2, 10, QChar('0'));
}

// Without ligatures, so that the text read back from the document is the
// text written (and painting is quicker).
QFont MakeFont(double dPoints, bool bBold)
{
    QFont font(kFamily);
    font.setPointSizeF(dPoints);
    font.setBold(bBold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Rows laid out in one table, each where it fits.
template <size_t N>
void LayRows(PdfPageFlow& flow, const PdfTableLayout& layout, std::span<const std::array<QString, N>> rows)
{
    for (const auto& row : rows) {
        const double dHeight = layout.RowHeight(row);
        // The room is taken whether or not there is a painter; taking it only when painting would
        // make the counted pages differ from the painted ones.
        const double dTop = flow.Take(dHeight);
        if (flow.Painter())
            layout.PaintRow(*flow.Painter(), dTop, dHeight, row, false);
    }
}

} // namespace

// The fonts of one document, with the two layouts built on them. WriteFile makes one set and hands
// it to both runs and to the ports' writers, so a plan's sections look alike.
class PdfReportWriter::Fonts
{
public:
    QFont title = MakeFont(14, true);
    QFont section = MakeFont(10, true);
    QFont body = MakeFont(8.5, false);
    QFont table = MakeFont(6.5, false);
    QFont tableTitles = MakeFont(6, true);

    // One line of text across the page.
    void Line(PdfPageFlow& flow, const QFont& font, const QString& strText, double dSpaceAbove = 0) const
    {
        // A table of one column, so that a line of text is measured and painted by the same code
        // as a row.
        const PdfTableLayout layout(font, flow.Device(), flow.Left(), flow.Width(), kWholeWidth);
        const std::array<QString, 1> cells{strText};
        const double dHeight = layout.RowHeight(cells);
        // The space above and the text are taken as one piece, so they stay together. Take returns
        // the top of that piece, and adding the space again moves the text below it.
        const double dTop = flow.Take(dSpaceAbove + dHeight) + dSpaceAbove;
        if (flow.Painter())
            layout.PaintRow(*flow.Painter(), dTop, dHeight, cells, false);
    }

    void Section(PdfPageFlow& flow, const QString& strTitle) const { Line(flow, section, strTitle, flow.Mm(3)); }

    void Fields(PdfPageFlow& flow, std::span<const Row> rows) const
    {
        LayRows<2>(flow, PdfTableLayout(body, flow.Device(), flow.Left(), flow.Width(), kFieldShares), rows);
    }
};

// Keeps references to all four arguments and copies none, so they must outlive the writer's last
// save.
PdfReportWriter::PdfReportWriter(const CSettingData& setting, const CExecList& steps, const CTestProperty& header,
                                 const PdfReportInput& input)
    : m_setting(setting), m_steps(steps), m_header(header), m_input(input)
{
}

// The document is written once and then offered under one numbered name after another; a taken
// name costs another Publish, not another layout.
CReportResult PdfReportWriter::SaveInFolder(const QString& strFolder, const QDateTime& time)
{
    PrivateFolder work;
    if (std::optional<CReportResult> failed = WriteInto(work, strFolder))
        return *failed;
    QString strError;
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const QString strName = ReportFolder::FileName(time, n, QStringLiteral(".pdf"));
        // Whether a name is free is learnt from publishing itself, not from a check beforehand, so
        // a file that turns up in between just leads to the next number.
        switch (work.Publish(kWorkName, strName, strError)) {
        case SafeFile::PUBLISHED:
            return CReportResult{CReportResult::REPORT_SAVED, QDir(strFolder).absoluteFilePath(strName), strFolder, {}, {}};
        case SafeFile::NAME_TAKEN:
            continue;
        case SafeFile::PUBLISH_FAILED:
            return CReportResult::NotCreated(strFolder, strError);
        }
    }
    // Reached when all 1000 names were taken; other failures have returned from the loop.
    return CReportResult::NotCreated(strFolder, "no free report name is left");
}

CReportResult PdfReportWriter::CreateAt(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QString strFolder = info.absolutePath();
    // Asked before the layout, so that a target that cannot be used is refused without writing a
    // long document first.
    if (const QString strProblem = ReportFolder::TargetProblem(strPath); !strProblem.isEmpty())
        return CReportResult::NotCreated(strFolder, strProblem);
    PrivateFolder work;
    if (std::optional<CReportResult> failed = WriteInto(work, strFolder))
        return *failed;
    QString strError;
    switch (work.Publish(kWorkName, info.fileName(), strError)) {
    case SafeFile::PUBLISHED:
        return CReportResult{CReportResult::REPORT_SAVED, info.absoluteFilePath(), strFolder, {}, {}};
    case SafeFile::NAME_TAKEN: // made in the meantime
        return CReportResult::NotCreated(strFolder, ReportFolder::AlreadyExists(strPath));
    // Leaves the switch for the return below, which passes on the reason that Publish put into
    // strError.
    case SafeFile::PUBLISH_FAILED:
        break;
    }
    return CReportResult::NotCreated(strFolder, strError);
}

// An empty optional means success here, and a value is the failure to hand to the caller. The
// checks run before anything is made on disk, so a refused report leaves no new folder behind.
std::optional<CReportResult> PdfReportWriter::WriteInto(PrivateFolder& work, const QString& strFolder)
{
    if (const QStringList missing = MandatoryFields::Missing(m_header, m_input); !missing.isEmpty())
        return CReportResult::NotCreated(strFolder, MandatoryFields::Refusal(missing));
    if (const QString strName = SafeFile::NameProblem(strFolder); !strName.isEmpty())
        return CReportResult::NotCreated(strFolder, strName);
    // Qt silently picks another font when the wanted one is missing. QFontInfo tells which family
    // was really matched, so a difference reveals the substitution.
    if (QFontInfo(QFont(kFamily)).family() != kFamily)
        return CReportResult::NotCreated(strFolder, "the font " + kFamily + " is not installed (fonts-dejavu-core)");
    const QFileInfo folder(strFolder);
    if (folder.exists() && !folder.isDir())
        return CReportResult::NotCreated(strFolder, QString("%1 is not a folder").arg(QDir::toNativeSeparators(strFolder)));
    // mkpath reports only true or false, so the reason has to come from errno. Without the reset,
    // an error left by an earlier call could be given as the cause.
    errno = 0;
    if (!QDir().mkpath(strFolder))
        return CReportResult::NotCreated(strFolder, errno != 0 ? SafeFile::SystemError(errno) : QString("the folder cannot be made"));
    QString strError;
    // The order matters: the document is written only if the work folder could be made, and
    // whichever step fails sets strError.
    if (!work.Make(strFolder, kWorkFolderPrefix, strError) || !WriteFile(work.Path() + u'/' + kWorkName, strError)) {
        // Looked at before the error text, because a cancelled layout also comes back as false but
        // sets no message.
        if (m_bCancelled)
            return CReportResult::Cancelled(strFolder);
        return CReportResult::NotCreated(strFolder, strError);
    }
    return std::nullopt;
}

// Laid out once to count the pages, then painted.
bool PdfReportWriter::WriteFile(const QString& strPath, QString& strError)
{
#ifdef __GLIBC__
    // The PDF engine builds each page in a buffer it frees again; without room
    // kept at the heap's top every page starts on fresh memory, four times slower.
    mallopt(M_TOP_PAD, 16 << 20);
#endif
    // Declared before the PDF writer and the painter, so it is destroyed after them and they can
    // still write to it while they close down.
    QFile file(strPath);
    // NewOnly makes the open fail if the file is already there, so nothing existing is
    // overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        strError = file.errorString();
        return false;
    }
    QPdfWriter pdf(&file);
    pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Portrait);
    // No margins from Qt: the text is placed by the flow's own Left and Width, and a second margin
    // would shift it.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(kResolution);
    pdf.setTitle("Test report " + m_input.strNumber);
    pdf.setCreator(m_input.strProgram);
    const Fonts fonts;
    // The last value marks the document as a draft, and it is true as long as the input holds no
    // approval.
    const PdfPageFlow::Frame frame{m_input.strNumber, m_input.strProgram, !m_input.approved.has_value()};
    // The counting run has no painter, and its page total is 0 because the total is what it finds
    // out.
    PdfPageFlow count(pdf, nullptr, fonts.body, frame, 0);
    // False comes only from Continue in the step table, so it means the user's cancel, and
    // strError stays empty.
    if (!Lay(count, fonts))
        return false;
    QPainter painter;
    if (!painter.begin(&pdf)) {
        strError = file.errorString().isEmpty() ? QStringLiteral("the document cannot be begun") : file.errorString();
        return false;
    }
    // Gets the total just counted. It holds only while the layout does not depend on the painter:
    // a height taken in one run but not the other would give a wrong total.
    PdfPageFlow flow(pdf, &painter, fonts.body, frame, count.Pages());
    // The result is kept instead of returned at once, so that a cancelled document is also ended
    // and its file closed.
    const bool bLaid = Lay(flow, fonts);
    // Ending the painter makes the PDF engine write the rest of the document, so it has to come
    // before the file is closed.
    painter.end();
    file.close();
    // Checked after the close, which flushes what is still buffered, so that a write failing only
    // then, as on a full disk, is reported too.
    if (file.error() != QFileDevice::NoError) {
        strError = file.errorString();
        return false;
    }
    return bLaid;
}

void PdfReportWriter::AddPort(int nNumber, const QString& strPort, PdfReportWriter& port)
{
    // Holds a plain pointer: the port's writer stays the caller's and must live until the plan's
    // report is saved. One entry is enough to make Lay show ports instead of this writer's own
    // run.
    m_ports.push_back({nNumber, strPort, &port});
}

bool PdfReportWriter::Lay(PdfPageFlow& flow, const Fonts& fonts)
{
    LayFront(flow, fonts);
    if (!(m_ports.empty() ? LayRun(flow, fonts) : LayPorts(flow, fonts)))
        return false;
    // A plan's writer does not lay out signatures of its own, and those rows are where a single
    // run shows its name and seal, so they get a section here.
    if (!m_ports.empty() && !m_input.strRunName.isEmpty()) {
        fonts.Section(flow, "Plan run");
        fonts.Fields(flow, std::vector<Row>{{"Plan run", m_input.strRunName}, {"Seal", m_input.strSeal}});
    }
    fonts.Line(flow, fonts.section, "End of report", flow.Mm(6));
    return true;
}

// Serves this writer's own run and, called by a plan's writer, a port's section. In the second
// case the setting, steps, notes and signatures are the port writer's own, while the pages and
// fonts are the plan's.
bool PdfReportWriter::LayRun(PdfPageFlow& flow, const Fonts& fonts)
{
    LayTest(flow, fonts);
    if (!LaySteps(flow, fonts))
        return false;
    LayFindings(flow, fonts);
    fonts.Line(flow, fonts.body, "The results relate only to the item tested.", flow.Mm(4));
    LaySignatures(flow, fonts);
    return true;
}

// The summary of every port of the plan, then each port that ran.
bool PdfReportWriter::LayPorts(PdfPageFlow& flow, const Fonts& fonts)
{
    fonts.Section(flow, "Ports");
    constexpr double kPortShares[] = {0.5, 3, 2, 1.5, 1, 1.5};
    // The titles and the rows differ in font but use the same shares, which keeps their columns in
    // line. The shares add up to 9.5, so Port gets 3 / 9.5, about 32 % of the width.
    const PdfTableLayout titles(fonts.tableTitles, flow.Device(), flow.Left(), flow.Width(), kPortShares);
    const PdfTableLayout layout(fonts.body, flow.Device(), flow.Left(), flow.Width(), kPortShares);
    const std::array<QString, 6> titleCells{"No.", "Port", "Coupling", "Level", "Criterion", "Result"};
    const double dTitles = titles.RowHeight(titleCells);
    const double dTop = flow.Take(dTitles);
    if (flow.Painter())
        titles.PaintRow(*flow.Painter(), dTop, dTitles, titleCells, true);
    std::vector<std::array<QString, 6>> rows;
    // Comes from the input, not from m_ports, so a port that was skipped still has its row
    // although it has no section below.
    for (const PdfReportInput::PlanPort& port : m_input.planPorts)
        rows.push_back({QString::number(port.nNumber), port.strName, port.strCoupling, port.strLevel, port.strCriterion, port.strResult});
    // The 6 has to be spelled out: the compiler cannot deduce it from a vector that still has to
    // be converted to a span.
    LayRows<6>(flow, layout, rows);
    fonts.Line(flow, fonts.section, "Overall result of the plan: " + m_input.strPlanResult, flow.Mm(3));
    fonts.Line(flow, fonts.body, "Every port that ran, each judged under its own criterion.");
    // Only the plan's own account; what departed within a port is listed in that port's section by
    // LayFindings.
    LayDeviations(flow, fonts, m_input.runDeviations);
    for (const Port& port : m_ports) {
        fonts.Line(flow, fonts.title, QStringLiteral("Port %1: %2").arg(port.nNumber).arg(port.strName), flow.Mm(8));
        // The same flow goes on, so the ports' pages are counted and numbered with the rest, and a
        // cancel within a port ends the whole report.
        if (!port.pWriter->LayRun(flow, fonts))
            return false;
    }
    return true;
}

// The reasons for fields not given are passed along with the header, so the lookup has both at
// hand for the one key.
QString PdfReportWriter::Field(const char* szKey) const
{
    return MandatoryFields::Shown(m_header, m_input.notApplicable, QLatin1String(szKey));
}

void PdfReportWriter::LayFront(PdfPageFlow& flow, const Fonts& fonts) const
{
    fonts.Line(flow, fonts.title, QStringLiteral("Test report — Electrical fast transient / burst immunity"));
    std::vector<Row> identity = {{"Report number", m_input.strNumber}, {"Issue date", ZonedTime::Text(m_input.issued)}};
    // The empty title puts this row under the issue date as a continuation, for example
    // "Supersedes R-2026-0041 because the serial was wrong"; without a reason the text ends after
    // the number.
    if (!m_input.strSupersedes.isEmpty())
        identity.push_back({"", "Supersedes " + m_input.strSupersedes
                                    + (m_input.strSupersedesReason.isEmpty() ? QString() : " because " + m_input.strSupersedesReason)});
    fonts.Fields(flow, identity);

    fonts.Section(flow, "Laboratory");
    fonts.Fields(flow, std::vector<Row>{{"Company", Field("company")},
                                        {"Address", Field("address")},
                                        {"Location of the test", Field("location")},
                                        {"External providers", "None: every result is the laboratory's own."}});
    fonts.Section(flow, "Customer");
    fonts.Fields(flow, std::vector<Row>{{"Customer", Field("customer")},
                                        {"Address", Field("customer-address")},
                                        {"Contact", Field("customer-contact")}});
    fonts.Section(flow, "Equipment under test");
    fonts.Fields(flow, std::vector<Row>{{"Model", Field("model")},
                                        {"Serial", Field("serial")},
                                        {"Description", Field("description")},
                                        {"Date of receipt", Field("received")},
                                        {"Condition on receipt", Field("condition")},
                                        {"Sampling", "None: the item received is the item tested."}});
    fonts.Section(flow, "Method");
    const QString strEdition = Field("edition");
    // The comma is added together with the edition, so that an empty edition leaves the bare
    // standard number.
    fonts.Fields(flow, std::vector<Row>{{"Method", "IEC 61000-4-4" + (strEdition.isEmpty() ? QString() : ", " + strEdition)},
                                        {"Standard", Field("standard")},
                                        {"Measurement uncertainty", Field("uncertainty")}});
}

void PdfReportWriter::LayTest(PdfPageFlow& flow, const Fonts& fonts) const
{
    fonts.Section(flow, "Test");
    // The run's own start comes first, then the header's time in seconds since the epoch, where 0
    // stands for none. With neither, the row says "not run".
    QDateTime started = m_input.testStarted;
    if (!started.isValid() && m_header.m_timeTest != 0)
        started = QDateTime::fromSecsSinceEpoch(m_header.m_timeTest);
    fonts.Fields(flow, std::vector<Row>{{"Started", started.isValid() ? ZonedTime::Text(started) : QStringLiteral("not run")},
                                        {"Ended", ZonedTime::Text(m_input.testEnded)},
                                        {"Temperature", Field("temperature")},
                                        {"Humidity", Field("humidity")},
                                        {"Atmospheric pressure", Field("atmospheric")},
                                        {"Operating mode", Field("operating-mode")},
                                        {"Monitoring", Field("monitoring")},
                                        {"Auxiliary equipment", Field("auxiliary")},
                                        {"Test set-up", Field("setup")}});
    LayEquipment(flow, fonts);
    LayPhotos(flow, fonts);

    fonts.Section(flow, "Setting");
    std::vector<Row> setting;
    const bool bClamp = m_setting.m_outOutput.m_nOutputPort != 0;
    for (const int nItem : kSettingItems) {
        // On the clamp, three of the twelve items are left out and nine rows remain; otherwise all
        // twelve are shown.
        if (!bClamp || std::ranges::find(kNotOnTheClamp, nItem) == std::end(kNotOnTheClamp))
            setting.push_back({GetSettingItemTitle(m_setting, nItem), GetSettingItemValue(m_setting, nItem)});
    }
    fonts.Fields(flow, setting);
    fonts.Section(flow, "Performance criterion");
    fonts.Fields(flow, std::vector<Row>{{"Required criterion", PerformanceCriteria::Text(m_nCriterion) + ": "
                                                                   + PerformanceCriteria::Meaning(m_nCriterion)},
                                        {"Decision rule", PerformanceCriteria::RuleText(m_nCriterion)}});
}

// Calibration is overdue when it fell due before the test began (or before
// the report, for a test not run).
bool PdfReportWriter::IsOverdue(const PdfReportInput::Equipment& item) const
{
    // Whole days are compared, so equipment due on the day of the test is not overdue, but it is
    // from the next day on. An invalid due date counts as overdue as well.
    const QDate onDay = (m_input.testStarted.isValid() ? m_input.testStarted : m_input.issued).date();
    return !item.calibrationDue.isValid() || item.calibrationDue < onDay;
}

void PdfReportWriter::LayEquipment(PdfPageFlow& flow, const Fonts& fonts) const
{
    fonts.Section(flow, "Test equipment");
    // The generator heads the list with its identity alone; the calibration check below covers the
    // entries of the equipment list.
    std::vector<Row> rows = {{"Generator", m_input.strGenerator.isEmpty() ? QStringLiteral("not recorded") : m_input.strGenerator}};
    for (const PdfReportInput::Equipment& item : m_input.equipment) {
        QString strText = QString("serial %1, calibration due %2").arg(item.strSerial, item.calibrationDue.toString(Qt::ISODate));
        if (IsOverdue(item))
            strText += QStringLiteral(" — OVERDUE");
        rows.push_back({item.strName, strText});
    }
    fonts.Fields(flow, rows);
}

// Each photo 80 mm wide at most, its caption and hash below it. Drawn
// without transparency (PDF/A-1 allows none) and at no more pixels than
// print needs, so that a camera's picture does not swell the document.
void PdfReportWriter::LayPhotos(PdfPageFlow& flow, const Fonts& fonts) const
{
    if (m_input.photos.empty())
        return;
    // The height follows from a width of 80 mm but stops at 100 mm: 4000 x 3000 pixels give 60 mm,
    // while 3000 x 4000 would give 107 mm and is held to 100. An unreadable picture has height 0.
    const auto heightOf = [&flow](const QSize& size) {
        return size.isEmpty() ? 0.0 : std::min(flow.Mm(80) * size.height() / size.width(), flow.Mm(100));
    };
    // Room for the heading and the first picture together, so that the heading is not left alone
    // at the foot of a page.
    flow.KeepRoomFor(flow.Mm(12) + heightOf(QImageReader(m_input.photos.front().strPath).size()));
    fonts.Section(flow, "Photographs of the test set-up");
    constexpr int kMaxPixels = 1200;
    for (const PdfReportInput::Photo& photo : m_input.photos) {
        QImageReader reader(photo.strPath);
        // Asks for the size without decoding the pixels, which is enough for the counting run; the
        // picture itself is read only when painting.
        const QSize size = reader.size();
        QString strCaption = photo.strCaption + QStringLiteral(" (SHA-256 %1)").arg(photo.strSha256);
        // A picture that cannot be read takes no room, but its caption and hash still appear, so
        // the document shows that it belongs to the run.
        if (size.isEmpty()) {
            strCaption += QStringLiteral(": the picture cannot be read");
        } else {
            const double dHeight = heightOf(size);
            const double dTop = flow.Take(dHeight);
            if (flow.Painter()) {
                // Each side is capped on its own and the proportions are kept: 4000 x 3000 becomes
                // 1200 x 900, and 800 x 600 stays as it is because the box is never larger than
                // the picture.
                const QImage image = reader.read().scaled(std::min(size.width(), kMaxPixels), std::min(size.height(), kMaxPixels),
                                                          Qt::KeepAspectRatio, Qt::SmoothTransformation);
                // The width is worked out back from the height, so a picture held to 100 mm gets
                // narrower instead of distorted: 3000 x 4000 pixels come out 75 mm wide. RGB32
                // carries no alpha channel.
                flow.Painter()->drawImage(QRectF(flow.Left(), dTop, dHeight * size.width() / size.height(), dHeight),
                                          image.convertToFormat(QImage::Format_RGB32));
            }
        }
        fonts.Line(flow, fonts.body, strCaption);
    }
}

bool PdfReportWriter::LaySteps(PdfPageFlow& flow, const Fonts& fonts)
{
    fonts.Section(flow, "Results");
    std::array<QString, COL_COUNT> titleCells;
    std::array<double, COL_COUNT> weights;
    for (size_t n = 0; n < titleCells.size(); ++n) {
        titleCells[n] = QString::fromUtf16(kStepColumns[n].szTitle);
        weights[n] = kStepColumns[n].dWeight;
    }
    // The first and the last step stand for the others' widths.
    std::vector<QString> samples;
    // Stands for a step without notes. StepCells recognises it by its address, so this same object
    // has to be passed, not an equal copy.
    const StepNotes none;
    std::array<QString, COL_COUNT> cells;
    // Without steps, size() - 1 wraps round to the largest value, and the check below rejects both
    // indices. A single step is sampled twice, which does no harm.
    for (const size_t nStep : {size_t(0), m_steps.size() - 1}) {
        if (nStep < m_steps.size()) {
            StepCells(int64_t(nStep), none, cells);
            samples.insert(samples.end(), cells.begin(), cells.end());
        }
    }
    // Widths come from the titles and two sample rows, so that a long run need not be gone through
    // once more just to measure it.
    const std::vector<double> shares = PdfTableLayout::FittedShares(fonts.tableTitles, fonts.table, flow.Device(),
                                                                    flow.Width(), titleCells, samples, weights);
    const PdfTableLayout titles(fonts.tableTitles, flow.Device(), flow.Left(), flow.Width(), shares);
    const PdfTableLayout layout(fonts.table, flow.Device(), flow.Left(), flow.Width(), shares);
    // Captures this method's locals by reference, so the flow may hold it only while LaySteps is
    // running.
    const auto layTitles = [&] {
        const double dHeight = titles.RowHeight(titleCells);
        const double dTop = flow.Take(dHeight);
        if (flow.Painter())
            titles.PaintRow(*flow.Painter(), dTop, dHeight, titleCells, true);
    };
    const int64_t nSteps = int64_t(m_steps.size());
    if (nSteps > 0) {
        StepCells(0, none, cells);
        // Keeps the titles and the first row on one page; otherwise the titles could stand alone
        // at its foot.
        flow.KeepRoomFor(titles.RowHeight(titleCells) + layout.RowHeight(cells));
    }
    layTitles();
    // Set after the first titles are laid, so that they are repeated at the top of the pages that
    // follow.
    flow.SetPageStart(layTitles);
    // Progress runs over both passes: with 200 steps, counting reports 1 to 200 and painting 201
    // to 400, out of 400.
    for (int64_t nStep = 0; nStep < nSteps; ++nStep) {
        StepCells(nStep, none, cells);
        const double dHeight = layout.RowHeight(cells);
        const double dTop = flow.Take(dHeight);
        if (flow.Painter())
            layout.PaintRow(*flow.Painter(), dTop, dHeight, cells, false);
        // Each row is laid out twice: counting the pages, then painting.
        if (!Continue(nStep + 1 + (flow.Painter() ? nSteps : 0), 2 * nSteps))
            return false;
    }
    // Taken back before the method ends: the pages after the table need no step titles, and the
    // lambda would refer to locals that are gone.
    flow.SetPageStart({});
    fonts.Line(flow, fonts.section, "Overall result: " + ChoiceText(kResultChoices, OverallResult(m_steps)), flow.Mm(3));
    return true;
}

void PdfReportWriter::StepCells(int64_t nStep, const StepNotes& none, std::array<QString, kStepCells>& cells) const
{
    const CExecData& step = m_steps[size_t(nStep)];
    const StepNotes* pNotes = &none;
    // Notes are optional as a whole and for each step. They are found by the step's index from 0,
    // while the table shows numbers from 1.
    if (m_pNotes) {
        if (const auto found = m_pNotes->constFind(int(nStep)); found != m_pNotes->cend())
            pNotes = &*found;
    }
    cells[COL_STEP] = QString::number(nStep + 1);
    // The caller reuses one array for all rows, so this loop and the lines around it must between
    // them write all 16 cells.
    for (size_t n = 0; n < cells.size(); ++n) {
        if (kStepColumns[n].nItem != 0)
            cells[n] = step.GetItemText(kStepColumns[n].nItem);
    }
    cells[COL_LINES] = CoupledLines(step);
    cells[COL_TEST_TIME] = TestTimeText(step.m_lTestTime);
    // Blank when the step has no notes at all; with notes, even a zero is shown, as "0.0". 12340
    // ms becomes "12.3".
    cells[COL_EXPOSURE] = pNotes == &none ? QString() : QString::number(double(pNotes->nExposureMs) / 1000, 'f', 1);
    cells[COL_OBSERVED] = PerformanceCriteria::Text(pNotes->nObserved);
    // The noted effect comes first, then a shortened text for each monitor's observation, each
    // starting on a new line of the cell.
    QStringList effects;
    if (!pNotes->strEffect.isEmpty())
        effects << pNotes->strEffect;
    for (const EutObservation& observation : pNotes->eut)
        effects << Shortened(observation.Text());
    cells[COL_EFFECT] = effects.join(u'\n');
    // An effect of 0 seconds is printed as "0"; the cell stays blank only when no duration was
    // given.
    cells[COL_DURATION] = pNotes->effectSeconds ? QString::number(*pNotes->effectSeconds) : QString();
}

// What departed from the method: equipment used past its calibration, the
// run's own account, then step by step instrument errors and results set
// against the decision rule.
QStringList PdfReportWriter::Deviations() const
{
    QStringList deviations;
    for (const PdfReportInput::Equipment& item : m_input.equipment) {
        if (IsOverdue(item))
            deviations << QString("%1 (serial %2) was used past its calibration due date %3.")
                              .arg(item.strName, item.strSerial, item.calibrationDue.toString(Qt::ISODate));
    }
    deviations += m_input.runDeviations;
    // Without notes there is nothing to tell step by step, and the list ends with the equipment
    // and the run's account.
    if (!m_pNotes)
        return deviations;
    QList<int> steps = m_pNotes->keys();
    // Sorted so that the deviations follow the steps' order, whatever order the container gives
    // its keys in.
    std::sort(steps.begin(), steps.end());
    for (const int nStep : steps) {
        // value() returns a copy, and binding it to a const reference keeps that copy alive for
        // the loop's body.
        const StepNotes& notes = m_pNotes->value(nStep);
        for (const QString& strError : notes.errors)
            deviations << QString("Step %1: instrument error: %2").arg(nStep + 1).arg(strError);
        if (!notes.strOverride.isEmpty())
            deviations << QString("Step %1: result set against the decision rule: %2").arg(nStep + 1).arg(notes.strOverride);
    }
    return deviations;
}

void PdfReportWriter::LayDeviations(PdfPageFlow& flow, const Fonts& fonts, const QStringList& deviations)
{
    fonts.Section(flow, "Deviations");
    // The section states "None." instead of being left out, so a reader can tell that there was
    // nothing to report.
    if (deviations.isEmpty())
        fonts.Line(flow, fonts.body, "None.");
    for (const QString& strDeviation : deviations)
        fonts.Line(flow, fonts.body, strDeviation);
}

void PdfReportWriter::LayFindings(PdfPageFlow& flow, const Fonts& fonts) const
{
    LayDeviations(flow, fonts, Deviations());
    // Unlike the deviations, this section is dropped when it is empty.
    if (!m_input.amendments.empty()) {
        fonts.Section(flow, "Amendments");
        std::vector<Row> rows;
        for (const PdfReportInput::Amendment& amendment : m_input.amendments)
            rows.push_back({ZonedTime::Text(amendment.time) + "\n" + amendment.strWho, amendment.strText});
        fonts.Fields(flow, rows);
    }
}

void PdfReportWriter::LaySignatures(PdfPageFlow& flow, const Fonts& fonts) const
{
    fonts.Section(flow, "Authorisation");
    // Gives the name and time, the name alone when the time is not valid, or the caller's text
    // when there is no signature.
    const auto signed_ = [](const std::optional<PdfReportInput::Signature>& signature, const QString& strAbsent) {
        if (!signature)
            return strAbsent;
        return signature->time.isValid() ? signature->strName + ", " + ZonedTime::Text(signature->time) : signature->strName;
    };
    // Used when the record has no signature of the performer: the header's operator, with the end
    // of the test as the time. The first row therefore always has a signature, and its empty
    // fallback text is not used.
    const PdfReportInput::Signature operatorSigned{Field("operator"), m_input.testEnded};
    std::vector<Row> rows = {{"Performed by", signed_(m_input.performed ? m_input.performed : operatorSigned, {})},
                             {"Approved by", signed_(m_input.approved, QStringLiteral("not approved"))}};
    // The run's name and its seal are tested separately, so a report without a run record ends
    // with the two signature rows.
    if (!m_input.strRunName.isEmpty())
        rows.push_back({"Run", m_input.strRunName});
    if (!m_input.strSeal.isEmpty())
        rows.push_back({"Seal", m_input.strSeal});
    fonts.Fields(flow, rows);
}
