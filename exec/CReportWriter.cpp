/*
 * Turns a setting, the executed steps and the header record into a three-sheet workbook and saves
 * it. SaveInFolder tries numbered names until one is free, CreateInFolder also opens the saved
 * file, and CreateAt accepts just the one path given. Both ways of saving check the name, call
 * Write, which fills the sheets from the tables below, and then call SaveAs, which writes the
 * workbook to disk. WriteSteps may leave a remark in m_strNote during Write, so a successful
 * result is put together only afterwards.
 */
#include "exec/CReportWriter.h"

#include "data/CSettingData.h"
#include "data/SafeFile.h"
#include "data/ItemText.h"
#include "data/NumberText.h"
#include "exec/CMsExcelControl.h"
#include "exec/CTestProperty.h"
#include "exec/GetSettingItemTitle.h"
#include "exec/ReportFolder.h"

#include <QDir>
#include <QFileInfo>
#include <span>

namespace {

enum Judgement { JUDGED_NONE = 0, JUDGED_FAIL = 1, JUDGED_PASS = 2 };

constexpr int kSheetCount = 3;
// The titles stand in this row and step n in row 10 + n.
constexpr int64_t kStepHeaderRow = 10;
// Report names tried in one folder before giving up: far more than one
// operator makes in a second.
constexpr int kMaxNameTries = 1000;

// pValue is a pointer to a member, so one loop can read each field from whatever property record
// the writer was given.
struct HeaderField {
    const char* szLabelCell;
    const char* szLabel;
    const char* szValueCell;
    QString CTestProperty::*pValue;
};

// The header record on "Condition"; date and time come separately.
const HeaderField kHeaderFields[] = {
    {"B2", "Company", "C2", &CTestProperty::m_strCompany},
    {"B3", "Test location", "C3", &CTestProperty::m_strTestLocation},
    {"B5", "Model", "C5", &CTestProperty::m_strModel},
    {"B6", "Serial", "C6", &CTestProperty::m_strSerial},
    {"B7", "Operator", "C7", &CTestProperty::m_strOperator},
    {"B8", "Standard", "C8", &CTestProperty::m_strStandard},
    {"G7", "Temperature", "H7", &CTestProperty::m_strTemperature},
    {"G8", "Humidity", "H8", &CTestProperty::m_strHumidity},
    {"G9", "Atmospheric", "H9", &CTestProperty::m_strAtmospheric},
};

// The answer of SetCellText is not looked at when these tables are written, so a cell name has to
// be capital letters followed by a row number; otherwise its text is left out without a message.
struct SettingField {
    const char* szTitleCell;
    const char* szValueCell;
    int nItem;
};

// The setting on "Condition": titles in column B, values beside them.
const SettingField kConditionFields[] = {
    {"B15", "C15", ITEM_POLARITY},    {"B16", "C16", ITEM_VOLTAGE},      {"B17", "C17", ITEM_FREQUENCY},
    {"B18", "C18", ITEM_BURST_PERIOD}, {"B19", "C19", ITEM_PULSE},        {"B20", "C20", ITEM_BURST_DURA},
    {"B22", "C22", ITEM_OUTPUT_PORT},  {"B23", "C23", ITEM_OUTPUT_LINES}, {"B24", "C24", ITEM_INJ},
    {"B25", "C25", ITEM_SYNC},         {"B26", "C26", ITEM_ANGLE},
};

// The burst parameters on "Content": titles in row 2, values below them.
const SettingField kContentFields[] = {
    {"B2", "B3", ITEM_FREQUENCY}, {"C2", "C3", ITEM_BURST_PERIOD}, {"D2", "D3", ITEM_PULSE},
    {"E2", "E3", ITEM_BURST_DURA}, {"G2", "G3", ITEM_OUTPUT_PORT},  {"H2", "H3", ITEM_OUTPUT_LINES},
    {"I2", "I3", ITEM_INJ},        {"J2", "J3", ITEM_SYNC},
};

struct StepColumn {
    char cColumn;
    int nItem;
};

// The step table on "Content", after the step number in column A.
const StepColumn kStepColumns[] = {
    {'B', ITEM_VOLTAGE}, {'C', ITEM_POLARITY}, {'D', ITEM_ANGLE}, {'G', ITEM_RESULT}, {'H', ITEM_COMMENT},
};

// A leading apostrophe makes a value a text entry, shown without it.
QString TextEntry(const QString& strText)
{
    // Only one apostrophe is dropped on writing, so a value that itself starts with one keeps it:
    // 'a goes in as ''a and shows as 'a.
    return "'" + strText;
}

QString CellName(char cColumn, int64_t nRow)
{
    // A single letter reaches columns A to Z; 'B' and 11 give "B11".
    return QLatin1Char(cColumn) + QString::number(nRow);
}

// FAIL stays FAIL; an unjudged step turns PASS into "------".
int CombineJudgement(int nOverall, int nResult)
{
    // PASS, unjudged, PASS ends as unjudged, because nothing lifts the result back to PASS;
    // unjudged followed by FAIL ends as FAIL.
    if (nResult == JUDGED_FAIL)
        return JUDGED_FAIL;
    if (nResult == JUDGED_NONE && nOverall == JUDGED_PASS)
        return JUDGED_NONE;
    return nOverall;
}

void WriteSettingFields(CMsExcelControl& excel, std::span<const SettingField> fields, const CSettingData& setting)
{
    for (const SettingField& field : fields) {
        excel.SetCellText(field.szTitleCell, GetSettingItemTitle(setting, field.nItem));
        excel.SetCellText(field.szValueCell, TextEntry(setting.GetItemText(field.nItem)));
    }
}

// The test time in local time, or "----" when it is not set.
QString DateValue(int64_t timeTest, const char* szFormat)
{
    // 0 stands for "not set", so the first second of 1970 in UTC cannot be shown as a test time.
    if (timeTest == 0)
        return TextEntry("----");
    return TextEntry(QDateTime::fromSecsSinceEpoch(timeTest).toString(szFormat));
}

QString AlreadyExists(const QString& strPath)
{
    return QString("%1 already exists").arg(QDir::toNativeSeparators(strPath));
}

// Why a workbook cannot be saved exactly at strPath, checked before anything
// is made; empty when it can. Saving is what guarantees that nothing is replaced.
QString TargetProblem(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QString strNative = QDir::toNativeSeparators(strPath);
    if (const QString strName = SafeFile::NameProblem(strPath); !strName.isEmpty())
        return strName;
    // The link test comes before isDir and exists because those look at the link's target: a link
    // that points to nothing would otherwise pass as a free name.
    if (info.isSymLink())
        return QString("%1 is a symbolic link").arg(strNative);
    // A path that ends in a separator has an empty file name, so it is refused even when no such
    // folder exists.
    if (info.fileName().isEmpty() || info.isDir())
        return QString("%1 is the name of a folder, not of a file").arg(strNative);
    if (info.exists())
        return AlreadyExists(strPath);
    return {};
}

} // namespace

CReportWriter::CReportWriter(const CSettingData& setting, const CExecList& steps, const CTestProperty& property)
    : m_setting(setting), m_steps(steps), m_property(property)
{
}

CReportResult CReportWriter::CreateInFolder(const QString& strFolder, const QDateTime& time, const Opener& open)
{
    CReportResult result = SaveInFolder(strFolder, time);
    // open is called only for a saved report. When it returns false the path stays in the result,
    // so the message can tell where the file is.
    if (result.m_nCode == CReportResult::REPORT_SAVED)
        result.m_nCode = open(result.m_strPath) ? CReportResult::REPORT_OPENED : CReportResult::REPORT_NOT_OPENED;
    return result;
}

CReportResult CReportWriter::SaveInFolder(const QString& strFolder, const QDateTime& time)
{
    if (const QString strName = SafeFile::NameProblem(strFolder); !strName.isEmpty())
        return CReportResult::NotCreated(strFolder, strName);
    CMsExcelControl excel(strFolder);
    // The workbook is filled once, before any name is tried; the loop only repeats SaveAs, which
    // reuses the written file after SAVE_NAME_TAKEN. excel has to outlive the loop, as its
    // destructor removes the part file when no name was free.
    if (!Write(excel))
        return CReportResult::NotCreated(strFolder, excel.GetErrorText());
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
    if (const QString strProblem = TargetProblem(strPath); !strProblem.isEmpty())
        return CReportResult::NotCreated(strFolder, strProblem);
    CMsExcelControl excel(strFolder);
    if (!Write(excel))
        return CReportResult::NotCreated(strFolder, excel.GetErrorText());
    // A name taken since the check above is a failure here, not a reason to try another, because
    // the caller asked for exactly this path.
    switch (excel.SaveAs(info.fileName())) {
    case CMsExcelControl::SAVE_OK:
        return CReportResult{CReportResult::REPORT_SAVED, info.absoluteFilePath(), strFolder, {}, m_strNote};
    case CMsExcelControl::SAVE_NAME_TAKEN: // made in the meantime
        return CReportResult::NotCreated(strFolder, AlreadyExists(strPath));
    case CMsExcelControl::SAVE_FAILED:
        break;
    }
    return CReportResult::NotCreated(strFolder, excel.GetErrorText());
}

bool CReportWriter::Write(CMsExcelControl& excel)
{
    // Leaving here matters: without a sheet AddSheet does nothing, and the loop below would not
    // end.
    if (!excel.StartExcel())
        return false;
    while (excel.GetSheetCount() < kSheetCount)
        excel.AddSheet();
    // Names and cell texts go to the selected sheet, so SelectSheet has to come before the calls
    // meant for that sheet.
    excel.SelectSheet(0);
    excel.SetSheetName("Condition");
    WriteCondition(excel);
    excel.SelectSheet(1);
    excel.SetSheetName("Content");
    WriteContent(excel);
    excel.SelectSheet(2);
    excel.SetSheetName(" ");
    return true;
}

void CReportWriter::WriteCondition(CMsExcelControl& excel) const
{
    for (const HeaderField& field : kHeaderFields) {
        excel.SetCellText(field.szLabelCell, field.szLabel);
        excel.SetCellText(field.szValueCell, TextEntry(m_property.*field.pValue));
    }
    excel.SetCellText("G5", "Date");
    excel.SetCellText("H5", DateValue(m_property.m_timeTest, "yyyy/MM/dd"));
    excel.SetCellText("G6", "Time");
    excel.SetCellText("H6", DateValue(m_property.m_timeTest, "HH:mm:ss"));
    WriteSettingFields(excel, kConditionFields, m_setting);
    excel.SetCellText("B28", GetSettingItemTitle(m_setting, ITEM_TEST_HOUR));
    excel.SetCellText("C28", TestTimeValue());
}

void CReportWriter::WriteContent(CMsExcelControl& excel)
{
    WriteSettingFields(excel, kContentFields, m_setting);
    excel.SetCellText("L2", GetSettingItemTitle(m_setting, ITEM_TEST_HOUR));
    excel.SetCellText("L3", TestTimeValue());
    excel.SetCellText("N2", "Test result");
    for (const StepColumn& column : kStepColumns)
        excel.SetCellText(CellName(column.cColumn, kStepHeaderRow), GetSettingItemTitle(m_setting, column.nItem));
    // The steps have to be gone through before N3 is set, which shows the judgement they add up
    // to. The workbook itself does not depend on the order of these calls, as it sorts the cells
    // when it is written.
    const int nOverall = WriteSteps(excel);
    excel.SetCellText("N3", TextEntry(ChoiceText(kResultChoices, nOverall)));
}

// One row per step from row 11; returns the overall judgement of all steps.
int CReportWriter::WriteSteps(CMsExcelControl& excel)
{
    // 1048576 - 10 leaves room for 1048566 steps, the last of them in the last row of the sheet.
    const int64_t nRowsForSteps = CMsExcelControl::kMaxRows - kStepHeaderRow;
    // Has to start at PASS, since CombineJudgement returns PASS only when it was given PASS.
    int nOverall = JUDGED_PASS;
    int64_t nStep = 0;
    for (const CExecData& step : m_steps) {
        ++nStep;
        nOverall = CombineJudgement(nOverall, step.CorrectedResult());
        // Steps past the last row are not written but have already gone through CombineJudgement,
        // so a late FAIL still shows in the result.
        if (nStep > nRowsForSteps)
            continue;
        const int64_t nRow = kStepHeaderRow + nStep;
        excel.SetCellText(CellName('A', nRow), TextEntry(QStringLiteral("Step") + IntegerText(nStep, 1, 4)));
        for (const StepColumn& column : kStepColumns)
            excel.SetCellText(CellName(column.cColumn, nRow), TextEntry(step.GetItemText(column.nItem)));
    }
    if (nStep > nRowsForSteps)
        m_strNote = QString("The report lists steps 1 to %1 of %2: a sheet holds no more rows. "
                            "The test result covers every step.")
                        .arg(nRowsForSteps)
                        .arg(nStep);
    return nOverall;
}

QString CReportWriter::TestTimeValue() const
{
    // Three setting items share one cell: texts 1, 2 and 3 give "1 h 2 m 3 s".
    return TextEntry(m_setting.GetItemText(ITEM_TEST_HOUR) + " h " + m_setting.GetItemText(ITEM_TEST_MIN) + " m " +
                     m_setting.GetItemText(ITEM_TEST_SEC) + " s");
}
