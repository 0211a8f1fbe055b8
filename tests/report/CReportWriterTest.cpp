/*
 * Has the report writer produce real workbooks from a setting, its steps and a header record, and
 * compares the cells, formats and print settings read back. The fixture keeps these inputs as
 * members that a test changes before calling Report, which builds a new writer on them. Steps are
 * derived from the setting, so MakeExecList has to run again after the setting changes. A second
 * fixture covers the choice of a file name in a folder and the opening of the result, and two
 * tests pass the workbook to LibreOffice where it is installed.
 */
#include "data/CSettingData.h"
#include "data/ZonedTime.h"
#include "report/CReportWriter.h"
#include "records/CTestProperty.h"
#include "report/ReportFolder.h"
#include "report/SweepSetting.h"
#include "report/XlsxWorkbook.h"
#include "support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using Texts = QMap<QString, QString>;

// The constructor derives the steps of the default setting, so a test can use m_steps[0] at once.
// Changes to the members count up to the moment Report is called.
class CReportWriterTest : public ::testing::Test
{
protected:
    CReportWriterTest() { m_setting.MakeExecList(m_steps); }

    // The report written to a fresh file and read back; with pNotes, the report of a run.
    XlsxWorkbook Report(const RunNotes* pNotes = nullptr)
    {
        // The number rises with each call because CreateAt refuses a file that exists, and some
        // tests ask for several reports.
        const QString strPath = m_dir.filePath(QString("report%1.xlsx").arg(++m_nReports));
        CReportWriter writer(m_setting, m_steps, m_property);
        writer.SetNotes(pNotes);
        writer.SetNotApplicable(m_notApplicable);
        const CReportResult result = writer.CreateAt(strPath);
        // The failure text carries the writer's message; the function returns a value, so the
        // check cannot be a fatal one.
        EXPECT_EQ(result.m_nCode, CReportResult::REPORT_SAVED) << result.Message().toStdString();
        return XlsxWorkbook(strPath);
    }

    void UseSweepSetting()
    {
        // This setting gives eight steps: two voltages, two polarities and two angles, 2 * 2 * 2.
        m_setting = SweepSetting();
        m_setting.MakeExecList(m_steps);
    }

    QTemporaryDir m_dir;
    CSettingData m_setting;
    CExecList m_steps;
    CTestProperty m_property;
    // Maps a header field's key to the reason it does not apply, for instance "serial" to "not
    // used".
    QHash<QString, QString> m_notApplicable;
    int m_nReports = 0;
};

TEST_F(CReportWriterTest, ConditionSheetHoldsTheHeaderRecordAndTheSetting)
{
    const XlsxWorkbook book = Report();
    EXPECT_EQ(book.SheetNames(), QStringList({"Condition", "Content", " "}));
    // The whole map is compared, so a surplus cell fails the test as much as a missing one. Blank
    // header fields must be there as empty cells, while date and time show dashes as long as no
    // test time is set. The burst figures agree with each other: 75 pulses at 5.0 kHz take 75 / 5
    // = 15 ms.
    const Texts expected = {
        {"B2", "Company"}, {"C2", ""}, {"B3", "Test location"}, {"C3", ""},
        {"B5", "Model"}, {"C5", ""}, {"B6", "Serial"}, {"C6", ""},
        {"B7", "Operator"}, {"C7", ""}, {"B8", "Standard"}, {"C8", ""},
        {"G5", "Date"}, {"H5", "----"}, {"G6", "Time"}, {"H6", "----"},
        {"G7", "Temperature"}, {"H7", ""}, {"G8", "Humidity"}, {"H8", ""}, {"G9", "Atmospheric"}, {"H9", ""},
        {"J2", "Lab address"}, {"K2", ""}, {"J3", "Customer"}, {"K3", ""},
        {"J4", "Customer address"}, {"K4", ""}, {"J5", "Customer contact"}, {"K5", ""},
        {"J6", "EUT description"}, {"K6", ""}, {"J7", "Edition"}, {"K7", ""},
        {"J8", "Date of receipt"}, {"K8", ""}, {"J9", "Condition on receipt"}, {"K9", ""},
        {"J10", "Operating mode"}, {"K10", ""}, {"J11", "Monitoring"}, {"K11", ""},
        {"J12", "Auxiliary equipment"}, {"K12", ""}, {"J13", "Test set-up"}, {"K13", ""},
        {"J14", "Measurement uncertainty"}, {"K14", ""},
        {"B15", "Polarity"}, {"C15", "+"},
        {"B16", "Voltage"}, {"C16", "500"},
        {"B17", "Frequency[kHz]"}, {"C17", "5.0"},
        {"B18", "Burst period[ms]"}, {"C18", "300"},
        {"B19", "Pulse"}, {"C19", "75"},
        {"B20", "Burst duration[ms]"}, {"C20", "15.00"},
        {"B22", "Output port"}, {"C22", "CDN"},
        {"B23", "Output lines"}, {"C23", "SINGLE PHASE"},
        {"B24", "CDN"}, {"C24", "L1, N "},
        {"B25", "Sync."}, {"C25", "ASYNC"},
        {"B26", "Angle[deg.]"}, {"C26", "------"},
        {"B28", "Test time"}, {"C28", "0 h 01 m 00 s"},
    };
    EXPECT_EQ(book.SheetTexts("Condition"), expected);
    EXPECT_TRUE(book.SheetTexts(" ").isEmpty());
}

TEST_F(CReportWriterTest, ValueCellsAreTextEntriesAndEveryCellIsAlignedToTheTop)
{
    UseSweepSetting();
    const XlsxWorkbook book = Report();
    for (const QString& strSheet : QStringList{"Condition", "Content"}) {
        const XlsxWorkbook::Cells cells = book.SheetCells(strSheet);
        // The key is split into its first character and the rest, which works because the columns
        // of both sheets have a single letter: "H11" gives H and "11".
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // Labels are in columns B, G and J of "Condition" and in rows 2 and 10 of "Content".
            const QString strRow = it.key().mid(1);
            const bool bLabel = strSheet == "Condition" ? QString("BGJ").contains(it.key()[0])
                                                        : strRow == "2" || strRow == "10";
            // Labels are plain cells and values are text entries, so a value such as "0012" is not
            // turned into a number. The step names in column A of "Content" count as values.
            EXPECT_EQ(it->bTextFormat, !bLabel) << strSheet.toStdString() << " " << it.key().toStdString();
            EXPECT_TRUE(it->bTop) << strSheet.toStdString() << " " << it.key().toStdString();
        }
    }
}

TEST_F(CReportWriterTest, ContentSheetHoldsTheBurstParametersAndOneRowPerStep)
{
    UseSweepSetting();
    // Results are stored as numbers: 2 shows as PASS, 1 as FAIL and 0 as dashes. Here the first
    // step passes, the second fails and the other six are not judged, which already makes the
    // overall result in N3 FAIL.
    m_steps[0].m_nResult = 2;
    m_steps[1].m_nResult = 1;
    m_steps[1].m_strComment = "arc at L1";

    // The angle changes fastest, then the polarity, then the voltage. Step n stands in row 10 + n,
    // so step 5, the first at 1000, is in row 15. Quantities that vary from step to step are in
    // the table, the fixed ones in the block on top.
    const Texts expected = {
        {"B2", "Frequency[kHz]"}, {"B3", "5.0"},
        {"C2", "Burst period[ms]"}, {"C3", "300"},
        {"D2", "Pulse"}, {"D3", "75"},
        {"E2", "Burst duration[ms]"}, {"E3", "15.00"},
        {"G2", "Output port"}, {"G3", "CDN"},
        {"H2", "Output lines"}, {"H3", "SINGLE PHASE"},
        {"I2", "CDN"}, {"I3", "L1, N "},
        {"J2", "Sync."}, {"J3", "SYNC"},
        {"L2", "Test time"}, {"L3", "0 h 01 m 00 s"},
        {"N2", "Test result"}, {"N3", "FAIL"},
        {"B10", "Voltage"}, {"C10", "Polarity"}, {"D10", "Angle[deg.]"}, {"G10", "Result"}, {"H10", "Comment"},
        {"A11", "Step   1"}, {"B11", "500"}, {"C11", "+"}, {"D11", "0"}, {"G11", "PASS"}, {"H11", ""},
        {"A12", "Step   2"}, {"B12", "500"}, {"C12", "+"}, {"D12", "90"}, {"G12", "FAIL"}, {"H12", "arc at L1"},
        {"A13", "Step   3"}, {"B13", "500"}, {"C13", "-"}, {"D13", "0"}, {"G13", "------"}, {"H13", ""},
        {"A14", "Step   4"}, {"B14", "500"}, {"C14", "-"}, {"D14", "90"}, {"G14", "------"}, {"H14", ""},
        {"A15", "Step   5"}, {"B15", "1000"}, {"C15", "+"}, {"D15", "0"}, {"G15", "------"}, {"H15", ""},
        {"A16", "Step   6"}, {"B16", "1000"}, {"C16", "+"}, {"D16", "90"}, {"G16", "------"}, {"H16", ""},
        {"A17", "Step   7"}, {"B17", "1000"}, {"C17", "-"}, {"D17", "0"}, {"G17", "------"}, {"H17", ""},
        {"A18", "Step   8"}, {"B18", "1000"}, {"C18", "-"}, {"D18", "90"}, {"G18", "------"}, {"H18", ""},
    };
    EXPECT_EQ(Report().SheetTexts("Content"), expected);
}

TEST_F(CReportWriterTest, StepTwelveIsInRowTwentyTwo)
{
    // A sweep from 500 to 1600 in steps of 100 includes both ends: (1600 - 500) / 100 + 1 = 12
    // steps.
    m_setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 1600, 100, {}, {}};
    m_setting.MakeExecList(m_steps);
    ASSERT_EQ(m_steps.size(), 12u);

    const Texts texts = Report().SheetTexts("Content");
    // The step number is padded to a fixed width, so there are two spaces before 12 and three
    // before a single digit.
    EXPECT_EQ(texts["A22"], "Step  12");
    EXPECT_EQ(texts["B22"], "1600");
    EXPECT_FALSE(texts.contains("A23"));
}

TEST_F(CReportWriterTest, OverallResultIsTheWorstJudgement)
{
    // One failed step (1) decides for FAIL whatever the others are. Without one, a step that is
    // not 2 leaves the result open, and so does an unknown value such as 7. With no steps at all
    // nothing stands against PASS.
    const struct {
        std::vector<int> results;
        const char* overall;
    } cases[] = {
        {{2, 0, 1}, "FAIL"}, {{1, 2, 2}, "FAIL"}, {{2, 0}, "------"}, {{0, 2}, "------"},
        {{2, 2}, "PASS"},    {{}, "PASS"},        {{2, 7}, "------"},
    };
    for (const auto& c : cases) {
        // The steps are replaced by default ones, so the judgement is the one thing that differs
        // between the cases.
        m_steps.assign(c.results.size(), CExecData());
        for (size_t i = 0; i < c.results.size(); ++i)
            m_steps[i].m_nResult = c.results[i];
        EXPECT_EQ(Report().SheetTexts("Content")["N3"], c.overall) << ::testing::PrintToString(c.results);
    }
}

TEST_F(CReportWriterTest, ProgressCountsTheStepRowsNowAndThenUpToTheLast)
{
    // The number of rows is large so that a report for each row would be noticed: 10000 rows may
    // cause fewer than 10 calls.
    m_steps.assign(10000, CExecData());
    std::vector<int64_t> written;
    CReportWriter writer(m_setting, m_steps, m_property);
    writer.SetProgress([&written](int64_t nWritten, int64_t nRows) {
        EXPECT_EQ(nRows, 10000);
        written.push_back(nWritten);
    });
    ASSERT_EQ(writer.CreateAt(m_dir.filePath("progress.xlsx")).m_nCode, CReportResult::REPORT_SAVED);

    // This has to be fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), 10000);
    // Equal neighbours pass here; a count that goes down does not.
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end()));
    EXPECT_LT(written.size(), 10u);
}

TEST_F(CReportWriterTest, AJudgementOutOfRangeShowsAsNoneAndTheStepStaysAsItWas)
{
    m_steps.assign(1, CExecData());
    // 3 lies just above the judgements in use. The report shows it as not judged, but the step
    // itself must not be corrected on the way.
    m_steps[0].m_nResult = 3;
    EXPECT_EQ(Report().SheetTexts("Content")["G11"], "------");
    EXPECT_EQ(m_steps[0].m_nResult, 3);
}

TEST_F(CReportWriterTest, PulseOutputNamesTheInjTitle)
{
    // With port 1 both sheets change the title that reads "CDN" for the default output, so the two
    // places have to stay in agreement.
    m_setting.m_outOutput.m_nOutputPort = 1;
    m_setting.MakeExecList(m_steps);
    const XlsxWorkbook book = Report();
    EXPECT_EQ(book.SheetTexts("Condition")["B24"], "PULSE OUT");
    EXPECT_EQ(book.SheetTexts("Content")["I2"], "PULSE OUT");
}

TEST_F(CReportWriterTest, AMultiLineCommentKeepsItsLineBreaks)
{
    // The comment includes an empty line, which must survive as well.
    m_steps[0].m_strComment = "flicker on the display\nrecovered by itself\n\nchecked twice";
    const XlsxWorkbook::Cell cell = Report().SheetCells("Content")["H11"];
    EXPECT_EQ(cell.text, m_steps[0].m_strComment);
    EXPECT_TRUE(cell.bWrap);
    EXPECT_TRUE(cell.bTop);
    EXPECT_TRUE(cell.bTextFormat);
}

// A run's report shows beside each step that ran how long the burst was on
// it and what the instrument reported; every other cell stays where it is.
TEST_F(CReportWriterTest, ARunsReportShowsEachStepsExposureAndInstrumentErrors)
{
    UseSweepSetting();
    RunNotes notes;
    // Notes are keyed by step index from 0, so index 0 belongs to row 11. Exposure is given in
    // milliseconds and shown in seconds with one decimal: 61500 becomes 61.5 and 2040 becomes 2.0.
    notes[0].nExposureMs = 61500;
    notes[1].nExposureMs = 2040;
    notes[1].errors = QStringList{"EUT FAIL\nFail input detected.", "FAN ERROR\nThe fan has failed."};
    XlsxWorkbook::Cells cells = Report(&notes).SheetCells("Content");
    EXPECT_EQ(cells["I10"].text, "Exposure [s]");
    EXPECT_EQ(cells["J10"].text, "Instrument errors");
    EXPECT_EQ(cells["I11"].text, "61.5");
    // A step without errors gets no cell in column J, not an empty one, and a step without notes
    // gets neither cell. This is asked with contains, since [] on a map that is not const would
    // add the key.
    EXPECT_FALSE(cells.contains("J11"));
    EXPECT_EQ(cells["I12"].text, "2.0");
    // The messages are joined with a line break, and the break inside each of them stays.
    EXPECT_EQ(cells["J12"].text, "EUT FAIL\nFail input detected.\nFAN ERROR\nThe fan has failed.");
    EXPECT_FALSE(cells.contains("I13"));
    const XlsxWorkbook::Cells plain = Report().SheetCells("Content");
    for (const char* szCell : {"I10", "J10", "I11", "J12"})
        EXPECT_FALSE(plain.contains(szCell)) << szCell;
    // Each cell of the plain report must carry the same text in the run's report, so the added
    // columns may not move anything.
    for (auto it = plain.cbegin(); it != plain.cend(); ++it)
        EXPECT_EQ(cells.value(it.key()).text, it->text) << it.key().toStdString();
}

// The time carries its offset from UTC; a blank field marked N/A says why,
// a field given is shown as given whatever its mark.
TEST_F(CReportWriterTest, AFilledHeaderRecordIsShownWithTheTestTimeInLocalTime)
{
    m_property.m_strCompany = "Acme Test Lab";
    m_property.m_strSerial = "0012";
    // A leading = would make this a formula if it were not entered as text.
    m_property.m_strTemperature = "=23 C";
    m_property.m_strUncertainty = "Generator verified to the tolerances of IEC 61000-4-4 Table 1";
    // The two marks cover both cases: the customer contact is blank and shows its reason, while
    // the serial has a value that wins over the mark.
    m_notApplicable = {{"customer-contact", "internal development test"}, {"serial", "not used"}};
    // The record holds seconds since the epoch and the report turns them back into local time. The
    // offset depends on the machine's time zone, so the expected text is computed from the same
    // moment.
    const QDateTime local(QDate(2026, 12, 15), QTime(10, 30, 5));
    m_property.m_timeTest = local.toSecsSinceEpoch();

    const Texts texts = Report().SheetTexts("Condition");
    EXPECT_EQ(texts["C2"], "Acme Test Lab");
    EXPECT_EQ(texts["C6"], "0012");
    EXPECT_EQ(texts["H7"], "=23 C");
    EXPECT_EQ(texts["H5"], "2026/12/15");
    EXPECT_EQ(texts["H6"], "10:30:05 " + ZonedTime::Offset(local));
    EXPECT_EQ(texts["K5"], "N/A: internal development test");
    EXPECT_EQ(texts["K14"], m_property.m_strUncertainty);
}

// Each sheet fits one page wide, "Content" across the page with the step
// table's titles atop every page; only what was written prints.
TEST_F(CReportWriterTest, EachSheetPrintsOnePageWideWithTheStepTitlesAtopEveryPage)
{
    UseSweepSetting();
    const XlsxWorkbook book = Report();
    const XlsxWorkbook::Printing condition = book.SheetPrinting("Condition");
    EXPECT_TRUE(condition.bFitToPage);
    EXPECT_EQ(condition.strOrientation, "portrait");
    // A height of 0 leaves the number of pages down the sheet open, while the width stays at one
    // page.
    EXPECT_EQ(condition.strFitToHeight, "0");
    // The area ends at the last column and row written: K for the header record, 28 for the test
    // time.
    EXPECT_EQ(condition.strArea, "Condition!$A$1:$K$28");
    EXPECT_EQ(condition.strTitles, "");
    // In the footer &L and &R begin the left and right parts, &A is the sheet's name, and &P and
    // &N are the page and the number of pages.
    EXPECT_EQ(condition.strFooter, "&L&A&RPage &P of &N");
    const XlsxWorkbook::Printing content = book.SheetPrinting("Content");
    EXPECT_TRUE(content.bFitToPage);
    EXPECT_EQ(content.strOrientation, "landscape");
    EXPECT_EQ(content.strFitToHeight, "0");
    // Column N holds the overall result. Eight steps below the titles in row 10 end the area at
    // row 18.
    EXPECT_EQ(content.strArea, QString("Content!$A$1:$N$%1").arg(10 + m_steps.size()));
    EXPECT_EQ(content.strTitles, "Content!$10:$10");
    EXPECT_EQ(book.SheetPrinting(" ").strArea, "");
    for (const XlsxWorkbook::Printing& sheet : {condition, content})
        EXPECT_EQ(sheet.strPaperSize, "9"); // A4
}

// A comment's lines, and a line longer than the widest column wraps onto,
// make its row as high as they need; other rows keep the default height.
TEST_F(CReportWriterTest, ARowIsAsHighAsTheLinesOfItsComment)
{
    UseSweepSetting();
    // Three lines at 15 points each make row 12 45 high. The 100 characters of the other comment
    // do not fit a column of at most 60, so they take two lines and make row 14 30 high.
    m_steps[1].m_strComment = "flicker on the display\nrecovered by itself\nchecked twice";
    m_steps[3].m_strComment = QString(100, 'x');
    const XlsxWorkbook book = Report();
    EXPECT_EQ(book.RowHeights("Content"), (QMap<int, double>{{12, 45.0}, {14, 30.0}}));
    EXPECT_TRUE(book.SheetCells("Content")["H14"].bWrap);
    // The first step has no comment, so its cell neither wraps nor sets a row height.
    EXPECT_FALSE(book.SheetCells("Content")["H11"].bWrap);
}

// Converts the workbook with LibreOffice into strFilter's format in strOutDir;
// empty when it did, else why not.
QString ConvertWithOffice(const QString& strOffice, const QString& strPath, const QString& strFilter,
                          const QString& strOutDir)
{
    QProcess office;
    // A profile of its own keeps the conversion apart from a LibreOffice the user may have open,
    // which would otherwise take over the request, and from the user's settings.
    office.start(strOffice, {"-env:UserInstallation=" + QUrl::fromLocalFile(strOutDir + "/profile").toString(),
                             "--headless", "--convert-to", strFilter, "--outdir", strOutDir, strPath});
    // This is also the way out when the program does not start. If it is still running, the
    // QProcess destructor ends it.
    if (!office.waitForFinished(120000))
        return "LibreOffice did not finish";
    return office.exitCode() == 0 ? QString() : QString::fromUtf8(office.readAllStandardError());
}

// The report of a 12-step run with a comment of three lines, printed to PDF
// by LibreOffice: a page for each of the two sheets, every step row whole
// beside its judgement. KESTRIX_PRINT_DIR keeps the files there, to look at
// (scripts/print-report.sh).
TEST_F(CReportWriterTest, TheReportOfARunPrintsAsAReport)
{
    const QString strOffice = QStandardPaths::findExecutable("soffice");
    if (strOffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // Without the variable the output goes into the temporary folder and disappears with the
    // fixture.
    const QString strOutDir = qEnvironmentVariableIsSet("KESTRIX_PRINT_DIR") ? qEnvironmentVariable("KESTRIX_PRINT_DIR")
                                                                            : m_dir.path();
    m_setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 1600, 100, {}, {}};
    m_setting.MakeExecList(m_steps);
    RunNotes notes;
    StepNotes ran;
    ran.nExposureMs = 60000;
    ran.nObserved = PerformanceCriteria::Observed::a;
    // Step i and its notes share the same index from 0. All twelve pass at first, and the fifth is
    // changed to a failure afterwards.
    for (int i = 0; i < 12; ++i) {
        m_steps[size_t(i)].m_nResult = RESULT_PASS;
        notes.insert(i, ran);
    }
    m_steps[4].m_nResult = RESULT_FAIL;
    // Index 4 is the fifth step, at 500 + 4 * 100 = 900 V, which is the voltage the comment names.
    m_steps[4].m_strComment = "display flickered at 900 V\nrestarted by itself after 2 s\nchecked again: same";
    notes[4].errors = QStringList{"EUT FAIL\nFail input detected."};
    notes[4].nObserved = PerformanceCriteria::Observed::c;
    notes[4].strEffect = "display flickered";
    notes[4].effectSeconds = 2.0;
    const QString strPath = QDir(strOutDir).filePath("print.xlsx");
    // A kept folder still holds the workbook of the previous run, and CreateAt does not replace an
    // existing file.
    QFile::remove(strPath);
    CReportWriter writer(m_setting, m_steps, m_property);
    writer.SetNotes(&notes, PerformanceCriteria::Criterion::B);
    ASSERT_EQ(writer.CreateAt(strPath).m_nCode, CReportResult::REPORT_SAVED);

    const QString strError = ConvertWithOffice(strOffice, strPath, "pdf", strOutDir);
    ASSERT_TRUE(strError.isEmpty()) << strError.toStdString();
    QFile pdf(QDir(strOutDir).filePath("print.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Latin-1 gives one character for each byte, so the binary parts of the PDF cannot upset the
    // search.
    const QString strPdf = QString::fromLatin1(pdf.readAll());
    // The character after "Page" must not be an s, which leaves out the /Pages nodes that group
    // the pages. Two pages means one for each sheet with content; the sheet named with a space
    // prints none.
    EXPECT_EQ(strPdf.count(QRegularExpression("/Type\\s*/Page[^s]")), 2);
}

// The workbook as LibreOffice Calc reads it: every sheet exported as CSV.
TEST_F(CReportWriterTest, LibreOfficeReadsTheReport)
{
    const QString strOffice = QStandardPaths::findExecutable("soffice");
    if (strOffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    m_setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 1600, 100, {}, {}};
    m_setting.MakeExecList(m_steps);
    // Index 11 is step 12, in row 22. Its failure also sets the overall result, which is looked
    // for in row 3.
    m_steps[11].m_nResult = 1;
    const QString strPath = m_dir.filePath("calc.xlsx");
    ASSERT_EQ(CReportWriter(m_setting, m_steps, m_property).CreateAt(strPath).m_nCode, CReportResult::REPORT_SAVED);

    // every sheet to its own file, UTF-8, comma separated
    const QString strError = ConvertWithOffice(
        strOffice, strPath, "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", m_dir.path());
    ASSERT_TRUE(strError.isEmpty()) << strError.toStdString();
    // A file that is absent or cannot be read gives an empty list, and the size checks below stop
    // the test before a line is indexed.
    auto lines = [this](const QString& strSheet) {
        QFile csv(m_dir.filePath("calc-" + strSheet + ".csv"));
        return csv.open(QIODevice::ReadOnly) ? QString::fromUtf8(csv.readAll()).split('\n') : QStringList();
    };
    const QStringList condition = lines("Condition");
    const QStringList content = lines("Content");
    ASSERT_GE(condition.size(), 28);
    ASSERT_GE(content.size(), 22);
    EXPECT_TRUE(condition[1].startsWith(",Company,,")) << condition[1].toStdString();
    EXPECT_TRUE(condition[4].endsWith(",Date,----,,Customer contact")) << condition[4].toStdString();
    // For a sweep the sheet shows the range in place of a single voltage. The text contains
    // commas, so the CSV puts it in quotes.
    EXPECT_TRUE(condition[15].startsWith(",Voltage,\"START:500, END  :1600, STEP :100\"")) << condition[15].toStdString();
    EXPECT_TRUE(content[2].endsWith(",FAIL")) << content[2].toStdString();
    EXPECT_TRUE(content[21].startsWith("Step  12,1600,+,------,,,FAIL,")) << content[21].toStdString();
    // The empty third sheet is exported too, under its name of one space.
    EXPECT_TRUE(QFile::exists(m_dir.filePath("calc- .csv")));
}

// Replaces the opening of a report with a function that records the path and answers as the test
// asks, so no application starts. The time is fixed, which makes the file names predictable and
// makes two reports in one test compete for the same name.
class CReportWriterFolderTest : public CReportWriterTest
{
protected:
    CReportResult CreateInFolder(bool bOpens)
    {
        return CReportWriter(m_setting, m_steps, m_property).CreateInFolder(m_strFolder, m_time, [&](const QString& p) {
            m_opened.append(p);
            return bOpens;
        });
    }

    // Built from the base fixture's folder, which is complete before the members here are
    // initialised. The subfolder does not exist yet, so the writer has to make it.
    QString m_strFolder = m_dir.filePath("KESTRIX Reports");
    QDateTime m_time{QDate(2026, 12, 15), QTime(10, 30, 5)};
    QStringList m_opened;
};

TEST_F(CReportWriterFolderTest, ReportsGetNewNamesAndAreOpened)
{
    const CReportResult first = CreateInFolder(true);
    // The same time gives the same name, so the second report moves on to the one with "(2)".
    const CReportResult second = CreateInFolder(true);

    EXPECT_EQ(first.m_nCode, CReportResult::REPORT_OPENED);
    EXPECT_EQ(first.m_strPath, m_strFolder + "/KESTRIX Report 2026-12-15 10-30-05.xlsx");
    EXPECT_EQ(second.m_strPath, m_strFolder + "/KESTRIX Report 2026-12-15 10-30-05 (2).xlsx");
    EXPECT_EQ(m_opened, QStringList({first.m_strPath, second.m_strPath}));
    // A report that was opened needs no message to the user.
    EXPECT_TRUE(first.Message().isEmpty());
    EXPECT_EQ(XlsxWorkbook(second.m_strPath).SheetNames(), QStringList({"Condition", "Content", " "}));
    // Hidden files are counted too, so two entries mean that no scratch file stayed beside the
    // reports.
    EXPECT_EQ(QDir(m_strFolder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CReportWriterFolderTest, AReportNoApplicationOpensTellsWhereItIs)
{
    // The opener answers false, but the report is already saved: the file stays, and the message
    // has to tell the user where.
    const CReportResult result = CreateInFolder(false);
    EXPECT_EQ(result.m_nCode, CReportResult::REPORT_NOT_OPENED);
    EXPECT_TRUE(QFile::exists(result.m_strPath));
    EXPECT_TRUE(result.Message().contains(QDir::toNativeSeparators(result.m_strPath))) << result.Message().toStdString();
}

TEST_F(CReportWriterFolderTest, AFolderThatCannotBeMadeIsNamedWithTheReason)
{
    QFile blocker(m_strFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();

    const CReportResult result = CreateInFolder(true);
    EXPECT_EQ(result.m_nCode, CReportResult::REPORT_NOT_CREATED);
    // Both places of %1 are filled by the one arg call, as the folder appears once as the place
    // and once in the reason.
    EXPECT_EQ(result.Message(), QString("The report could not be saved in %1: %1 is not a folder.").arg(m_strFolder));
    // Nothing was saved, so the opener must not have been called.
    EXPECT_TRUE(m_opened.isEmpty());
}

// A link planted under the next report name, to a file or to nothing, is a
// name taken: the report takes the next one and nothing is written through it.
TEST_F(CReportWriterFolderTest, APlantedLinkIsPassedOverAndNeverWrittenThrough)
{
    QDir().mkpath(m_strFolder);
    const QString strPlanted = m_dir.filePath("planted.xlsx");
    // Neither target exists. QFile::exists follows links and would call such a name free, so the
    // writer has to notice the link itself. With names 1 and 2 taken in this way, the report gets
    // name 3.
    QFile::link(strPlanted, QDir(m_strFolder).filePath(ReportFolder::FileName(m_time, 1)));
    QFile::link(m_dir.filePath("other.xlsx"), QDir(m_strFolder).filePath(ReportFolder::FileName(m_time, 2)));

    const CReportResult result = CreateInFolder(true);
    EXPECT_EQ(result.m_nCode, CReportResult::REPORT_OPENED);
    EXPECT_EQ(result.m_strPath, QDir(m_strFolder).filePath(ReportFolder::FileName(m_time, 3)));
    EXPECT_EQ(m_opened, QStringList({result.m_strPath}));
    EXPECT_FALSE(QFileInfo(result.m_strPath).isSymLink());
    // A target that exists now would mean that a report was written through its link.
    EXPECT_FALSE(QFile::exists(strPlanted));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("other.xlsx")));
}

TEST_F(CReportWriterTest, ANameThatIsNotUtf8IsRefused)
{
    const NonUtf8Path name(m_dir.path());
    // Listed after the odd name has been set up, so the comparison at the end shows what the
    // refused report added or removed.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    const CReportResult result = CReportWriter(m_setting, m_steps, m_property).CreateAt(name.strDecoded);
    EXPECT_EQ(result.m_nCode, CReportResult::REPORT_NOT_CREATED);
    EXPECT_TRUE(result.m_strReason.contains("is not valid UTF-8")) << result.m_strReason.toStdString();
    // The reason comes without a full stop and the message adds it.
    EXPECT_TRUE(result.Message().endsWith("; rename it.")) << result.Message().toStdString(); // one full stop
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

TEST_F(CReportWriterTest, AnExistingFileIsNotReplaced)
{
    const QString strPath = m_dir.filePath("taken.xlsx");
    QFile taken(strPath);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("keep me");
    taken.close();

    const CReportResult result = CReportWriter(m_setting, m_steps, m_property).CreateAt(strPath);
    EXPECT_EQ(result.m_nCode, CReportResult::REPORT_NOT_CREATED);
    // The content is checked below as well, since a refusal reported after the file had been
    // emptied would still lose it.
    EXPECT_TRUE(result.m_strReason.contains("already exists"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "keep me");
}

TEST(ReportFolderTest, ReportsGoIntoTheDocumentsFolder)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // The test points the home folder at a temporary one, so the answer does not depend on who
    // runs it. Qt's test mode also keeps the user's own choice of a documents folder out of it.
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    // This check is not a fatal one, so after a mismatch the lines below still run and put test
    // mode and HOME back for the tests that follow in this process.
    EXPECT_EQ(ReportFolder::DefaultPath(), home.filePath("Documents/KESTRIX Reports"));
    QStandardPaths::setTestModeEnabled(false);
    qputenv("HOME", oldHome);
}

} // namespace
