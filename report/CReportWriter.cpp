/*
 * Builds the report workbook of a run and saves it, under the first free generated name in
 * SaveInFolder or at one given path in CreateAt. Both check the target, let Write fill the
 * workbook, and only then give it its name. Write makes three sheets, either from this writer's
 * own data or for each writer added with AddPort. CMsExcelControl closes a row once a later one is
 * begun, so the cell tables and the methods here must go down each sheet in row order; a cell that
 * comes too late is refused. Notes, audit and ports are optional and have to be set before saving.
 */
#include "report/CReportWriter.h"

#include "data/CSettingData.h"
#include "data/SafeFile.h"
#include "data/ItemText.h"
#include "data/NumberText.h"
#include "data/ZonedTime.h"
#include "report/CMsExcelControl.h"
#include "records/CTestProperty.h"
#include "records/RunAudit.h"
#include "report/GetSettingItemTitle.h"
#include "report/MandatoryFields.h"
#include "report/OverallResult.h"
#include "report/ReportFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <span>

namespace {

// Counted from 1 as in cell names; the steps start one row below.
constexpr uint32_t kStepHeaderRow = 10;
// Report names tried in one folder before giving up: far more than one
// operator makes in a second.
constexpr int kMaxNameTries = 1000;

// One of pField and pTime is set: WriteCondition uses pTime without a check whenever pField is
// null.
struct HeaderField {
    const char* szLabelCell;
    const char* szValueCell;
    const TestPropertyField* pField; // null for date and time, shown from m_timeTest
    const TestTimeField* pTime;
};

// kHeaderFields is constexpr, so the key is looked up while compiling and the field's address must
// be a constant.
constexpr HeaderField Text(const char* szLabelCell, const char* szValueCell, std::string_view key)
{
    return {szLabelCell, szValueCell, &TestPropertyFieldOf(key), nullptr};
}

constexpr HeaderField Time(const char* szLabelCell, const char* szValueCell, const TestTimeField& time)
{
    return {szLabelCell, szValueCell, nullptr, &time};
}

// The header record on "Condition", row by row: cells go out in row order.
// The fields a report of the standard adds stand in columns J and K.
constexpr HeaderField kHeaderFields[] = {
    Text("B2", "C2", "company"),          Text("J2", "K2", "address"),
    Text("B3", "C3", "location"),         Text("J3", "K3", "customer"),
    Text("J4", "K4", "customer-address"), Text("B5", "C5", "model"),
    Time("G5", "H5", kTestDateField),     Text("J5", "K5", "customer-contact"),
    Text("B6", "C6", "serial"),           Time("G6", "H6", kTestTimeField),
    Text("J6", "K6", "description"),      Text("B7", "C7", "operator"),
    Text("G7", "H7", "temperature"),      Text("J7", "K7", "edition"),
    Text("B8", "C8", "standard"),         Text("G8", "H8", "humidity"),
    Text("J8", "K8", "received"),         Text("G9", "H9", "atmospheric"),
    Text("J9", "K9", "condition"),        Text("J10", "K10", "operating-mode"),
    Text("J11", "K11", "monitoring"),     Text("J12", "K12", "auxiliary"),
    Text("J13", "K13", "setup"),          Text("J14", "K14", "uncertainty"),
};

struct SettingField {
    const char* szTitleCell;
    const char* szValueCell;
    int nItem;
};

// The setting on "Condition": titles in column B, values beside them.
const SettingField kConditionFields[] = {
    {"B15", "C15", ITEM_POLARITY},     {"B16", "C16", ITEM_VOLTAGE},      {"B17", "C17", ITEM_FREQUENCY},
    {"B18", "C18", ITEM_BURST_PERIOD}, {"B19", "C19", ITEM_PULSE},        {"B20", "C20", ITEM_BURST_DURA},
    {"B22", "C22", ITEM_OUTPUT_PORT},  {"B23", "C23", ITEM_OUTPUT_LINES}, {"B24", "C24", ITEM_INJ},
    {"B25", "C25", ITEM_SYNC},         {"B26", "C26", ITEM_ANGLE},        {"B28", "C28", ITEM_TEST_HOUR},
};

// The burst parameters on "Content": titles in row 2, values below them.
const SettingField kContentFields[] = {
    {"B2", "B3", ITEM_FREQUENCY},  {"C2", "C3", ITEM_BURST_PERIOD}, {"D2", "D3", ITEM_PULSE},
    {"E2", "E3", ITEM_BURST_DURA}, {"G2", "G3", ITEM_OUTPUT_PORT},  {"H2", "H3", ITEM_OUTPUT_LINES},
    {"I2", "I3", ITEM_INJ},        {"J2", "J3", ITEM_SYNC},         {"L2", "L3", ITEM_TEST_HOUR},
};

// The column is a single letter, A to Z, because ColumnIndex only subtracts 'A'.
struct StepColumn {
    char cColumn;
    int nItem;
};

// What a run adds, beside the step table: one column each.
struct RunColumn {
    char cColumn;
    const char16_t* szTitle;
    // A plain function pointer, so the lambdas below can capture nothing and work from these two
    // arguments alone. An empty result leaves the cell unwritten.
    QString (*text)(const StepNotes& notes, PerformanceCriteria::Criterion nCriterion);
};

// Without a required criterion or an observed class there was nothing to decide, so the cell stays
// empty; otherwise it says "rule", or "override: " and the reason.
QString RuleUsed(const StepNotes& notes, PerformanceCriteria::Criterion nCriterion)
{
    if (nCriterion == PerformanceCriteria::Criterion::None || notes.nObserved == PerformanceCriteria::Observed::None)
        return {};
    return notes.strOverride.isEmpty() ? QStringLiteral("rule") : QStringLiteral("override: ") + notes.strOverride;
}

const RunColumn kRunColumns[] = {
    {'I', u"Exposure [s]", [](const StepNotes& notes, PerformanceCriteria::Criterion) {
         // Milliseconds to seconds with one decimal: 1500 gives "1.5".
         return QString::number(double(notes.nExposureMs) / 1000, 'f', 1);
     }},
    {'J', u"Instrument errors", [](const StepNotes& notes, PerformanceCriteria::Criterion) { return notes.errors.join(u'\n'); }},
    {'K', u"Required", [](const StepNotes&, PerformanceCriteria::Criterion nCriterion) {
         return nCriterion == PerformanceCriteria::Criterion::None ? QString() : PerformanceCriteria::Text(nCriterion);
     }},
    {'L', u"Observed", [](const StepNotes& notes, PerformanceCriteria::Criterion) { return PerformanceCriteria::Text(notes.nObserved); }},
    {'M', u"Effect", [](const StepNotes& notes, PerformanceCriteria::Criterion) { return notes.strEffect; }},
    {'N', u"Duration [s]", [](const StepNotes& notes, PerformanceCriteria::Criterion) {
         // A known duration of 0 shows as "0"; an unknown one leaves the cell empty.
         return notes.effectSeconds ? QString::number(*notes.effectSeconds) : QString();
     }},
    {'O', u"Rule", RuleUsed},
    {'P', u"Observations", [](const StepNotes& notes, PerformanceCriteria::Criterion) {
         QStringList texts;
         for (const EutObservation& observation : notes.eut)
             texts << observation.Text();
         // The line breaks make the cell wrap and its row grow, one line or more for each
         // observation.
         return texts.join(u'\n');
     }},
};

// The step table on "Content", after the step number in column A.
const StepColumn kStepColumns[] = {
    {'B', ITEM_VOLTAGE}, {'C', ITEM_POLARITY}, {'D', ITEM_ANGLE}, {'G', ITEM_RESULT}, {'H', ITEM_COMMENT},
};

// A leading apostrophe makes a value a text entry, shown without it.
QString TextEntry(const QString& strText)
{
    // SetCellText drops one apostrophe only, so a value that itself begins with one keeps it: 'abc
    // goes out as ''abc and shows as 'abc.
    return "'" + strText;
}

// Rows and columns as the workbook counts them, from 0.
uint32_t RowIndex(int64_t nRow)
{
    // Row 10 becomes 9. The 64-bit argument lets WriteSteps add its step number before narrowing;
    // nRow must be at least 1.
    return uint32_t(nRow - 1);
}

uint16_t ColumnIndex(char cColumn)
{
    return uint16_t(cColumn - 'A');
}

// The value of a setting item as a text entry.
QString SettingValue(const CSettingData& setting, int nItem)
{
    return TextEntry(GetSettingItemValue(setting, nItem));
}

// Titles and values side by side, each field in a row of its own.
void WriteSettingFields(CMsExcelControl& excel, std::span<const SettingField> fields, const CSettingData& setting)
{
    // Title and value share a row, so one pass keeps the row order. Fields laid out with the
    // values below the titles, as in kContentFields, need two passes instead.
    for (const SettingField& field : fields) {
        excel.SetCellText(field.szTitleCell, GetSettingItemTitle(setting, field.nItem));
        excel.SetCellText(field.szValueCell, SettingValue(setting, field.nItem));
    }
}

} // namespace

CReportWriter::CReportWriter(const CSettingData& setting, const CExecList& steps, const CTestProperty& property)
    : m_setting(setting), m_steps(steps), m_property(property)
{
}

// The audit is kept as a pointer and must live until the report is written; null leaves the whole
// audit part out.
void CReportWriter::SetAudit(const RunAudit* pAudit, const QString& strRun, const QString& strSeal)
{
    m_pAudit = pAudit;
    m_strRun = strRun;
    m_strSeal = strSeal;
}

CReportResult CReportWriter::NotWritten(const CMsExcelControl& excel, const QString& strFolder) const
{
    // Looked at first, because stopping on request is no error of the workbook and GetErrorText
    // would have no reason to give.
    if (m_bCancelled)
        return CReportResult::Cancelled(strFolder);
    return CReportResult::NotCreated(strFolder, excel.GetErrorText());
}

CReportResult CReportWriter::SaveInFolder(const QString& strFolder, const QDateTime& time)
{
    // Comes before Write, whose StartExcel would create the folder.
    if (const QString strName = SafeFile::NameProblem(strFolder); !strName.isEmpty())
        return CReportResult::NotCreated(strFolder, strName);
    CMsExcelControl excel(strFolder);
    if (!Write(excel))
        return NotWritten(excel, strFolder);
    // Only the name is tried again: the first SaveAs finishes the workbook in its work folder, and
    // later calls just try to publish it under the next name. A taken name is learned from SaveAs
    // itself, so a file that appears in between is not replaced.
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const QString strName = ReportFolder::FileName(time, n);
        const CMsExcelControl::SaveResult nSaved = excel.SaveAs(strName);
        if (nSaved == CMsExcelControl::SAVE_FAILED)
            return CReportResult::NotCreated(strFolder, excel.GetErrorText());
        if (nSaved == CMsExcelControl::SAVE_OK)
            return CReportResult{CReportResult::REPORT_SAVED, QDir(strFolder).absoluteFilePath(strName), strFolder, {},
                                 m_strNote};
    }
    return CReportResult::NotCreated(strFolder, "no free report name is left");
}

CReportResult CReportWriter::CreateAt(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QString strFolder = info.absolutePath();
    // Checked up front, so that a long report is not written for a path that cannot be used.
    if (const QString strProblem = ReportFolder::TargetProblem(strPath); !strProblem.isEmpty())
        return CReportResult::NotCreated(strFolder, strProblem);
    CMsExcelControl excel(strFolder);
    if (!Write(excel))
        return NotWritten(excel, strFolder);
    switch (excel.SaveAs(info.fileName())) {
    case CMsExcelControl::SAVE_OK:
        return CReportResult{CReportResult::REPORT_SAVED, info.absoluteFilePath(), strFolder, {}, m_strNote};
    case CMsExcelControl::SAVE_NAME_TAKEN: // made in the meantime
        // The caller chose this very name, so no other is tried.
        return CReportResult::NotCreated(strFolder, ReportFolder::AlreadyExists(strPath));
    case CMsExcelControl::SAVE_FAILED:
        break;
    }
    return CReportResult::NotCreated(strFolder, excel.GetErrorText());
}

// Each sheet prints one page wide; the step table runs across the page, its
// titles atop every page.
bool CReportWriter::Write(CMsExcelControl& excel)
{
    if (!excel.StartExcel())
        return false;
    // With ports added, only their sheets are written and this writer's own setting and steps are
    // not. All ports share the one workbook started above.
    if (m_ports.empty())
        return WriteSheets(excel, {});
    for (const auto& [strSuffix, pPort] : m_ports) {
        // Each port runs its own step loop and needs m_cancelled there. Passing it on here rather
        // than in AddPort also covers one that was set after the port was added.
        pPort->m_cancelled = m_cancelled;
        if (!pPort->WriteSheets(excel, strSuffix))
            return false;
    }
    return true;
}

bool CReportWriter::WriteSheets(CMsExcelControl& excel, const QString& strSuffix)
{
    // AddSheet also makes the new sheet the current one, so the page setup and cells that follow
    // belong to it.
    if (!excel.AddSheet("Condition" + strSuffix))
        return false;
    excel.SetPageSetup({});
    WriteCondition(excel);
    if (!excel.AddSheet("Content" + strSuffix))
        return false;
    // The page setup counts rows from 0, so row 10 is passed as 9, as both first and last: a
    // single title row is repeated.
    const int nTitles = int(RowIndex(kStepHeaderRow));
    excel.SetPageSetup({true, nTitles, nTitles});
    if (!WriteContent(excel))
        return false;
    // The last sheet is left empty. It bears the port's name, or a single space without ports,
    // since AddSheet refuses an empty name.
    return excel.AddSheet(strSuffix.isEmpty() ? QStringLiteral(" ") : strSuffix.trimmed());
}

void CReportWriter::SetNotApplicable(const QHash<QString, QString>& notApplicable)
{
    m_notApplicable = notApplicable;
}

void CReportWriter::AddPort(const QString& strPort, CReportWriter& port)
{
    // A sheet name has at most 31 characters, none of []:*?/\, and is unique in its workbook.
    static const QRegularExpression kNotInSheetNames(QStringLiteral("[\\[\\]:*?/\\\\]"));
    // The longest sheet name is "Condition", a space and this name: 9 + 1 + 21 = 31. A port
    // "L1/N:a" becomes "L1_N_a".
    QString strName = QString(strPort).replace(kNotInSheetNames, QStringLiteral("_")).trimmed().left(21);
    for (const auto& [strTaken, pTaken] : m_ports) {
        // Names are stored with a leading space, hence the trimming. With two ports held, a clash
        // names the new one "port 3".
        if (strTaken.trimmed() == strName)
            strName = QStringLiteral("port %1").arg(m_ports.size() + 1);
    }
    // Only the address is kept, so the port's writer must outlive the writing of the report.
    m_ports.emplace_back(u' ' + strName, &port);
}

// Goes down the sheet: the header in rows 2 to 14, the setting in 15 to 28, the criterion in 30
// and 31, the audit from 33. A new block has to be written at its place in that order.
void CReportWriter::WriteCondition(CMsExcelControl& excel) const
{
    for (const HeaderField& field : kHeaderFields) {
        if (field.pField) {
            excel.SetCellText(field.szLabelCell, field.pField->szLabel);
            excel.SetCellText(field.szValueCell,
                              TextEntry(MandatoryFields::Shown(m_property, m_notApplicable, QLatin1String(field.pField->szKey))));
        } else {
            excel.SetCellText(field.szLabelCell, field.pTime->szLabel);
            excel.SetCellText(field.szValueCell, TextEntry(field.pTime->Text(m_property.m_timeTest)));
        }
    }
    WriteSettingFields(excel, kConditionFields, m_setting);
    // The criterion belongs to a recorded run, so m_pNotes decides whether these rows appear.
    if (m_pNotes) {
        excel.SetCellText("B30", "Required criterion");
        excel.SetCellText("C30", TextEntry(PerformanceCriteria::Text(m_nCriterion) + QStringLiteral(": ")
                                          + PerformanceCriteria::Meaning(m_nCriterion)));
        excel.SetCellText("B31", "Decision rule");
        excel.SetCellText("C31", TextEntry(PerformanceCriteria::RuleText(m_nCriterion)));
    }
    WriteAudit(excel);
}

// Below the criterion: the record's name and seal, the people, the
// equipment, then the amendments one a row. Rows go out in order.
void CReportWriter::WriteAudit(CMsExcelControl& excel) const
{
    if (!m_pAudit)
        return;
    const RunAudit& audit = *m_pAudit;
    // A test time of 0 stands for none, and the date is then left out rather than shown as 1970.
    const QString strStart = m_property.m_timeTest == 0
        ? QString()
        : QStringLiteral(" on ") + ZonedTime::Text(QDateTime::fromSecsSinceEpoch(m_property.m_timeTest), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    QStringList equipment;
    // Equipment is judged by the day of the test, so a report made later does not mark it by its
    // own date. Today is used only when no test time is known.
    const QDate runDay = m_property.m_timeTest == 0 ? QDate::currentDate()
                                                    : QDateTime::fromSecsSinceEpoch(m_property.m_timeTest).date();
    for (const EquipmentRegister::Item& item : audit.equipment)
        equipment << item.Text() + (item.IsOverdue(runDay) ? QStringLiteral(" OVERDUE") : QString());
    const QString strGenerator = audit.generator
        ? QStringLiteral("%1, \"%2\", firmware %3, port %4")
              .arg(audit.generator->strModel, audit.generator->strIdentity, audit.generator->strFirmware,
                   audit.generator->strPort)
        : QStringLiteral("not recorded");
    const std::pair<const char*, QString> rows[] = {
        {"Run", m_strRun},
        {"Seal", m_strSeal},
        {"Performed by", audit.PerformerText() + strStart},
        {"Approved by", audit.ApprovalText()},
        {"Generator", strGenerator},
        {"Equipment", equipment.isEmpty() ? QStringLiteral("none recorded") : equipment.join(u'\n')},
    };
    // The six rows fill 33 to 38; the extra step after the loop leaves 39 blank and puts the
    // amendments at 40.
    uint32_t nRow = 33;
    for (const auto& [szTitle, strValue] : rows) {
        excel.SetCellText(QStringLiteral("B%1").arg(nRow), QLatin1String(szTitle));
        excel.SetCellText(QStringLiteral("C%1").arg(nRow++), TextEntry(strValue));
    }
    ++nRow;
    const uint32_t nAmendmentsRow = nRow;
    excel.SetCellText(QStringLiteral("B%1").arg(nRow), "Amendments");
    // The title and the first amendment share a row. "none" is put there without moving nRow on,
    // which the photos below allow for.
    if (audit.amendments.isEmpty())
        excel.SetCellText(QStringLiteral("C%1").arg(nRow), TextEntry(QStringLiteral("none")));
    for (const RunAudit::Amendment& amendment : audit.amendments) {
        excel.SetCellText(QStringLiteral("C%1").arg(nRow),
                          TextEntry(ZonedTime::Text(amendment.time, QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                                    + QStringLiteral(", ") + amendment.strBy
                                    + (amendment.strLogin.isEmpty() ? QString() : " (" + amendment.strLogin + ")")));
        excel.SetCellText(QStringLiteral("D%1").arg(nRow), TextEntry(amendment.ChangeTexts().join(u'\n')));
        excel.SetCellText(QStringLiteral("G%1").arg(nRow++), TextEntry(QStringLiteral("reason: ") + amendment.strReason));
    }
    if (audit.photos.isEmpty())
        return;
    // Leaves one blank row in either case. Without amendments nRow is still 40, and max(40, 41) +
    // 1 gives 42; after two amendments it is 42, and max(42, 41) + 1 gives 43.
    nRow = std::max(nRow, nAmendmentsRow + 1) + 1;
    excel.SetCellText(QStringLiteral("B%1").arg(nRow), "Photos of the set-up");
    // The pictures themselves are not put in the workbook; the hash, which also begins the file
    // name of the copy, ties a caption to its photo.
    for (const SetUpPhoto& photo : audit.photos) {
        excel.SetCellText(QStringLiteral("C%1").arg(nRow), TextEntry(photo.strCaption));
        excel.SetCellText(QStringLiteral("D%1").arg(nRow++), TextEntry("SHA-256 " + photo.strSha256));
    }
}

// Rows 2 and 3 hold the overall result beside the burst parameters, so it is
// worked out before any step row is written.
bool CReportWriter::WriteContent(CMsExcelControl& excel)
{
    // Row 2 has to be complete, N2 included, before row 3 is begun. Writing each title with its
    // value would return to row 2 after the first field, and those titles would be refused.
    for (const SettingField& field : kContentFields)
        excel.SetCellText(field.szTitleCell, GetSettingItemTitle(m_setting, field.nItem));
    excel.SetCellText("N2", "Test result");
    for (const SettingField& field : kContentFields)
        excel.SetCellText(field.szValueCell, SettingValue(m_setting, field.nItem));
    // Judged from all steps, also those that find no room on the sheet.
    excel.SetCellText("N3", TextEntry(ChoiceText(kResultChoices, OverallResult(m_steps))));
    for (const StepColumn& column : kStepColumns)
        excel.SetCellText(RowIndex(kStepHeaderRow), ColumnIndex(column.cColumn),
                          GetSettingItemTitle(m_setting, column.nItem));
    if (m_pNotes) {
        for (const RunColumn& column : kRunColumns)
            excel.SetCellText(RowIndex(kStepHeaderRow), ColumnIndex(column.cColumn), column.szTitle);
    }
    return WriteSteps(excel);
}

// Every step has the run's requirement; only steps with notes have the rest.
void CReportWriter::WriteNotes(CMsExcelControl& excel, uint32_t nRow, RunNotes::const_iterator notes) const
{
    // Needs m_pNotes, which the caller checks. The iterator is at the end for a step that did not
    // run.
    const bool bNotes = notes != m_pNotes->cend();
    const StepNotes none;
    for (const RunColumn& column : kRunColumns) {
        // Column K reads only the criterion and may be given empty notes. The others are skipped,
        // or a step that never ran would show an exposure of "0.0".
        if (!bNotes && column.cColumn != 'K')
            continue;
        const QString strText = column.text(bNotes ? *notes : none, m_nCriterion);
        if (!strText.isEmpty())
            excel.SetCellText(nRow, ColumnIndex(column.cColumn), TextEntry(strText));
    }
}

// One row per step from row 11, as far as the sheet's rows go; false when
// the writing was cancelled.
bool CReportWriter::WriteSteps(CMsExcelControl& excel)
{
    // 1048576 - 10 = 1048566 steps fit below the titles.
    const int64_t nRowsForSteps = CMsExcelControl::kMaxRows - kStepHeaderRow;
    const int64_t nSteps = int64_t(m_steps.size());
    const int64_t nShown = std::min(nSteps, nRowsForSteps);
    QString strCell; // reused: a text entry per cell, without a string of its own
    // Returns a reference to the one shared string, so a result must be used up before the next
    // call overwrites it.
    auto textEntry = [&strCell](const QString& strText) -> const QString& {
        strCell = u'\'';
        strCell += strText;
        return strCell;
    };
    for (int64_t nStep = 1; nStep <= nShown; ++nStep) {
        const CExecData& step = m_steps[size_t(nStep - 1)];
        // Step 1 stands in row 11, which is index 10.
        const uint32_t nRow = RowIndex(kStepHeaderRow + nStep);
        excel.SetCellText(nRow, ColumnIndex('A'), textEntry(QStringLiteral("Step") + IntegerText(nStep, 1, 4)));
        for (const StepColumn& column : kStepColumns)
            excel.SetCellText(nRow, ColumnIndex(column.cColumn), textEntry(step.GetItemText(column.nItem)));
        if (m_pNotes)
            WriteNotes(excel, nRow, m_pNotes->constFind(int(nStep - 1)));
        // Asked after each whole row. A false goes up through Write, and the unsaved workbook is
        // dropped with its work folder.
        if (!Continue(nStep, nShown))
            return false;
    }
    // With 1048570 steps the last 4 are not listed, and the operator is told so.
    if (nSteps > nRowsForSteps)
        m_strNote = QString("The report lists steps 1 to %1 of %2: a sheet holds no more rows. "
                            "The test result covers every step.")
                        .arg(nRowsForSteps)
                        .arg(nSteps);
    return true;
}
