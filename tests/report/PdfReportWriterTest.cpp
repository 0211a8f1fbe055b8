// The report document read back with the poppler tools.
#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "records/CTestProperty.h"
#include "report/PdfDocument.h"
#include "records/RunAudit.h"
#include "report/PdfReportWriter.h"
#include "report/RunReportInput.h"
#include "report/SweepSetting.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test starts from the same in-memory report data, changes what it is about, calls Write, and
// reads the finished file back through PdfDocument. The constructor therefore has to leave a
// report that can be written as it stands, with all header fields filled; the refusal tests blank
// them again.
class PdfReportWriterTest : public ::testing::Test
{
protected:
    // The eight sweep steps, judged, with a complete header and a run's record:
    // an observation with an override, an instrument error, an amendment,
    // equipment overdue for calibration, no approval yet.
    PdfReportWriterTest()
    {
        // The setting comes first because MakeExecList makes the steps from it, and the results
        // come last because they are put on the steps it made.
        m_doc.m_Setting = SweepSetting();
        m_doc.m_Setting.m_ulMachineType = 1;
        m_doc.MakeExecList();
        for (CExecData& step : m_doc.m_listExecData)
            step.m_nResult = RESULT_PASS;
        // Index 2 is step 3 of the report. This one FAIL among eight steps turns the expected
        // overall result into FAIL.
        m_doc.m_listExecData[2].m_nResult = RESULT_FAIL;
        m_doc.m_listExecData[2].m_strComment = "display flickered";
        // The table pairs a key with a pointer to a header member, so one loop fills them all. The
        // key "company" gives "the company", a text of its own by which a test can tell the fields
        // apart.
        for (const TestPropertyField& field : kTestPropertyFields)
            m_header.*field.pValue = QString("the %1").arg(QLatin1String(field.szKey));
        m_header.m_strModel = "EUT-7";
        // Notes go by the step's index, not its number: entry 2 belongs to step 3 and entry 5
        // below to step 6.
        StepNotes& notes = m_notes[2];
        // The observation is b and Write asks for criterion B, yet the step's result is FAIL. The
        // override text is what the report prints as the reason for a result set against the
        // decision rule.
        notes.nObserved = PerformanceCriteria::Observed::b;
        notes.strEffect = "display reset";
        notes.effectSeconds = 2.5;
        notes.strOverride = "lab manager's decision";
        m_notes[5].errors << "E3 overvoltage";
        m_input.strProgram = "KESTRIX 9.9";
        m_input.strNumber = "R-2026-0042";
        m_input.strSupersedes = "R-2026-0041";
        // No zone is given, so these are local times. The expected texts show the same clock times
        // followed by UTC, so the tests count on a local zone of UTC.
        m_input.issued = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
        m_input.testStarted = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
        m_input.amendments.push_back({QDateTime(QDate(2026, 12, 15), QTime(11, 0)), "A. Reviewer", "step 3 comment corrected"});
        // Due before the test and the issue date, so the clamp is printed as OVERDUE. The
        // oscilloscope below is due after both and must not be.
        m_input.equipment.push_back({"Coupling clamp", "CC-17", QDate(2026, 1, 31)});
        m_input.equipment.push_back({"Oscilloscope", "OS-3", QDate(2027, 6, 30)});
    }

    // Makes a new writer for each call, so what a test changed in the members since the last call
    // reaches the next document. The result is returned unchecked, because some tests expect a
    // refusal; an empty Message() means that the file was written.
    CReportResult Write(const QString& strPath)
    {
        PdfReportWriter writer(m_doc.m_Setting, m_doc.m_listExecData, m_header, m_input);
        writer.SetNotes(&m_notes, PerformanceCriteria::Criterion::B);
        return writer.CreateAt(strPath);
    }

    // Must stay above m_strPath, whose initialiser asks it for a path: members are initialised in
    // the order of their declaration. The folder goes away with the fixture.
    QTemporaryDir m_dir;
    QString m_strPath = m_dir.filePath("report.pdf");
    CKestrixDoc m_doc;
    CTestProperty m_header;
    RunNotes m_notes;
    PdfReportInput m_input;
};

TEST_F(PdfReportWriterTest, IsAPdfA1bWithEveryFontEmbeddedAndAnOutputIntent)
{
    // An assertion rather than an expectation, since without a file all the checks that follow
    // would fail for the same reason.
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const PdfDocument pdf(m_strPath);
    const QStringList fonts = pdf.Fonts();
    // A missing or failing pdffonts gives an empty list, and the loop below would then pass
    // without having checked a font.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& strFont : fonts) {
        // A row starts with the font's name, so a prefix is enough: a bold or oblique cut of the
        // family passes, another family does not.
        EXPECT_TRUE(strFont.startsWith("DejaVuSans")) << strFont.toStdString();
        // name, type, encoding, then emb
        EXPECT_TRUE(strFont.contains(QRegularExpression(R"(Identity-H\s+yes\s)"))) << strFont.toStdString();
    }
    // PDF/A names its level in the XMP metadata: part 1 with conformance B is PDF/A-1b. This
    // checks what the file declares, not each demand of the standard.
    const QString strMeta = pdf.Metadata();
    EXPECT_TRUE(strMeta.contains(R"(pdfaid:part="1")")) << strMeta.toStdString();
    EXPECT_TRUE(strMeta.contains(R"(pdfaid:conformance="B")")) << strMeta.toStdString();
    const QByteArray bytes = pdf.Bytes();
    // Searched for in the raw bytes, so both names must stand in the file outside compressed
    // streams.
    EXPECT_TRUE(bytes.contains("/OutputIntents"));
    EXPECT_TRUE(bytes.contains("/GTS_PDFA1"));
}

TEST_F(PdfReportWriterTest, HoldsTheFieldsTheStepsTheDeviationsAndTheEnd)
{
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const QString strText = PdfDocument(m_strPath).Text();
    const QString strWords = strText.simplified(); // a cell's text wrapped over lines
    // The texts go through fromUtf8 because some hold a dash outside ASCII. They are looked for in
    // the simplified text, where a table cell and its neighbour are one blank apart.
    for (const char* szExpected :
         {"Test report — Electrical fast transient / burst immunity", "R-2026-0042", "Supersedes R-2026-0041",
          "the company", "the address", "the location", "the customer", "EUT-7", "the serial", "the description",
          "IEC 61000-4-4, the edition", "the standard", "the temperature", "the humidity", "the atmospheric",
          "2026-12-15 09:00:00", "CC-17, calibration due 2026-01-31 — OVERDUE", "OS-3, calibration due 2027-06-30",
          "B: ", "display reset", "2.5", "display flickered", "Overall result: FAIL",
          "Step 6: instrument error: E3 overvoltage", "Step 3: result set against the decision rule: lab manager's decision",
          "step 3 comment corrected", "The results relate only to the item tested.", "Performed by", "the operator",
          "Approved by", "not approved", "End of report"})
        EXPECT_TRUE(strWords.contains(QString::fromUtf8(szExpected))) << szExpected;
    // The longer text with the mark would also satisfy the search for the plain due date above, so
    // its absence needs a check of its own.
    EXPECT_FALSE(strText.contains("OS-3, calibration due 2027-06-30 — OVERDUE"));
    // Every step has its row: number, polarity, voltage.
    for (int nStep = 1; nStep <= 8; ++nStep) {
        const CExecData& step = m_doc.m_listExecData[size_t(nStep - 1)];
        // The row must start a line, which needs the text with its line breaks kept. The polarity
        // is escaped because a plus sign would be read as a quantifier, and the closing blank
        // keeps a voltage of 500 from matching 5000.
        const QRegularExpression row(QString(R"(\n\s*%1\s+%2\s+%3\s)")
                                         .arg(nStep)
                                         .arg(QRegularExpression::escape(step.GetItemText(ITEM_POLARITY)))
                                         .arg(step.GetItemText(ITEM_VOLTAGE)));
        EXPECT_TRUE(strText.contains(row)) << nStep;
    }
}

// A long report: every page is identified, counted and marked a draft, the
// step table's titles head every page it runs over, and only the last page ends it.
TEST_F(PdfReportWriterTest, EveryPageCarriesTheNumberItsPlaceAndTheDraftMark)
{
    // From 200 to 650 by 10 gives (650 - 200) / 10 + 1 = 46 voltages, and so 184 steps, the number
    // looked for at the end.
    m_doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 200, 200, 650, 10, {}, {}}; // 46 x 2 x 2 steps
    // The writer is handed the steps beside the setting, so a changed setting shows in the table
    // only once the list is made again.
    m_doc.MakeExecList();
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const QStringList pages = PdfDocument(m_strPath).PageTexts();
    // With fewer than four pages the loop over the inner pages further down would have nothing to
    // check.
    ASSERT_GE(pages.size(), 4);
    for (int n = 0; n < pages.size(); ++n) {
        const QString& strPage = pages[n];
        EXPECT_TRUE(strPage.contains("Report R-2026-0042")) << n;
        // The total is compared with the pages actually read back, so a count taken before the
        // layout was final would fail here.
        EXPECT_TRUE(strPage.contains(QString("Page %1 of %2").arg(n + 1).arg(pages.size()))) << n;
        EXPECT_TRUE(strPage.contains(QString::fromUtf8("DRAFT — not approved"))) << n;
        EXPECT_TRUE(strPage.contains("KESTRIX 9.9")) << n;
        // Compared for equality, so the end mark must be on the last page and must be missing from
        // the others.
        EXPECT_EQ(strPage.contains("End of report"), n == pages.size() - 1) << n;
    }
    // Leaves out the first two pages and the last, which need not carry the step table's titles.
    // Of five pages it checks the third and the fourth.
    for (int n = 2; n < pages.size() - 1; ++n)
        EXPECT_TRUE(pages[n].contains("Observed")) << n << pages[n].toStdString();
    // The last step's number at the start of a line shows that the table was carried through to
    // its end.
    EXPECT_TRUE(pages.join("").contains(QRegularExpression(R"(\n\s*184\s)")));
}

TEST_F(PdfReportWriterTest, AnApprovedReportIsNoDraftAndNamesWhoApprovedIt)
{
    // The signature alone makes the difference between a draft and a final report; the other data
    // are those of the fixture.
    m_input.approved = PdfReportInput::Signature{"Q. Manager", QDateTime(QDate(2026, 12, 16), QTime(9, 30))};
    m_input.strRunName = "run-20261215-090000";
    m_input.strSeal = "sha256:0123abcd";
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const QString strText = PdfDocument(m_strPath).Text();
    EXPECT_FALSE(strText.contains("DRAFT"));
    EXPECT_FALSE(strText.contains("not approved"));
    for (const char* szExpected : {"Q. Manager, 2026-12-16 09:30:00", "run-20261215-090000", "sha256:0123abcd"})
        EXPECT_TRUE(strText.contains(szExpected)) << szExpected;
}

// No report leaves with a silent blank: a blank mandatory field refuses it
// until it is marked N/A with a reason, which the report prints.
TEST_F(PdfReportWriterTest, ABlankMandatoryFieldRefusesTheReportUnlessMarkedNotApplicable)
{
    m_header.m_strCustomer.clear();
    // A field of blanks only counts as empty, just like the cleared one above, and one message
    // names both.
    m_header.m_strEdition = " ";
    const CReportResult refused = Write(m_strPath);
    EXPECT_EQ(refused.m_nCode, CReportResult::REPORT_NOT_CREATED);
    EXPECT_EQ(refused.m_strReason, "the report needs Customer, Edition: fill them in or mark them N/A with a reason");
    EXPECT_FALSE(QFile::exists(m_strPath));

    // The keys are those of the header table, while the refusal above used the printed labels. The
    // two fields stay blank, and the reason is printed in their place.
    m_input.notApplicable = {{"customer", "internal development test"}, {"edition", "lab's own method"}};
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const QString strText = PdfDocument(m_strPath).Text();
    EXPECT_TRUE(strText.contains("N/A: internal development test"));
    EXPECT_TRUE(strText.contains("N/A: lab's own method"));
}

// What ISO/IEC 17025 7.8.2.1 and 7.8.3.1 ask a test report to hold, each
// item by the text that shows it, for a header with every field given but
// the customer's contact, marked N/A.
TEST_F(PdfReportWriterTest, HoldsEveryItemAReportOfTheStandardAsks)
{
    m_header.m_strCustomerContact.clear();
    m_input.notApplicable = {{"customer-contact", "the customer asked for none"}};
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const QString strText = PdfDocument(m_strPath).Text().simplified();
    // The first text of a pair only tells a failure which item it belongs to. Most expected texts
    // join a label and its value, such as "Serial the serial", so a value printed under the wrong
    // label fails. Sampling and external providers are not set by the fixture and must read None
    // instead of being left out.
    const std::pair<const char*, std::vector<const char*>> items[] = {
        {"7.8.2.1 a title", {"Test report — Electrical fast transient / burst immunity"}},
        {"b laboratory", {"Company the company", "Address the address"}},
        {"c location", {"Location of the test the location"}},
        {"d identification", {"Report number R-2026-0042", "Page 1 of", "End of report"}},
        {"e customer", {"Customer the customer", "Address the customer-address", "Contact N/A: the customer asked for none"}},
        {"f method", {"Method IEC 61000-4-4, the edition", "Standard the standard"}},
        {"g item", {"Model EUT-7", "Serial the serial", "Description the description", "Condition on receipt the condition"}},
        {"h receipt", {"Date of receipt the received", "Sampling None"}},
        {"i test dates", {"Started 2026-12-15 09:00:00 UTC"}},
        {"j issue date", {"Issue date 2026-12-16 10:00:00 UTC"}},
        {"l relate only", {"The results relate only to the item tested."}},
        {"m results", {"[V]", "[kHz]", "Overall result: FAIL"}},
        {"n deviations", {"Coupling clamp (serial CC-17) was used past its calibration due date 2026-01-31.",
                          "Step 6: instrument error: E3 overvoltage"}},
        {"o authorisation", {"Performed by the operator", "Approved by not approved"}},
        {"p external providers", {"External providers None"}},
        {"7.8.3.1 a conditions", {"Temperature the temperature", "Humidity the humidity", "Operating mode the operating-mode",
                                 "Monitoring the monitoring", "Auxiliary equipment the auxiliary", "Test set-up the setup"}},
        {"b conformity", {"Required criterion B: ", "Decision rule"}},
        {"c uncertainty", {"Measurement uncertainty the uncertainty"}},
    };
    for (const auto& [szItem, texts] : items) {
        for (const char* szText : texts)
            EXPECT_TRUE(strText.contains(QString::fromUtf8(szText))) << szItem << ": " << szText;
    }
}

// The lines the burst is coupled to, not the network's kind, and for the
// clamp no rows that only the coupling network has; each step's exposure,
// errors and observations as in the workbook.
TEST_F(PdfReportWriterTest, StepRowsNameTheCoupledLinesAndWhatTheRunSawOfEachStep)
{
    // 59500 ms must be printed as 59.5 seconds. Index 1 is step 2, which has no other notes.
    m_notes[1].nExposureMs = 59500;
    m_notes[1].eut.push_back({1, 1, 12.5, "tcp:eut", "link lost", 3.0, true});
    ASSERT_EQ(Write(m_strPath).Message(), "");
    QString strText = PdfDocument(m_strPath).Text();
    // Taken from the step itself instead of being written out here, then escaped, so that its
    // characters are matched literally.
    const QString strLines = QRegularExpression::escape(m_doc.m_listExecData[0].GetItemText(ITEM_INJ).simplified());
    // The dot does not match a line break, so the lines must stand in the same row as step 1 and
    // its 500 V.
    EXPECT_TRUE(strText.contains(QRegularExpression(R"(\n\s*1\s+\S+\s+500\s.*\s)" + strLines + R"(\s)"))) << strText.toStdString();
    EXPECT_FALSE(strText.contains(QRegularExpression(R"(\n\s*1\s+\S+\s+500\s.*SINGLE)")));
    for (const char* szExpected : {"59.5", "link lost", "(3.0 s)"})
        EXPECT_TRUE(strText.contains(szExpected)) << szExpected;

    // Output port 1 selects the clamp, and the list is made again so that the steps follow.
    m_doc.m_Setting.m_outOutput.m_nOutputPort = 1;
    m_doc.MakeExecList();
    // A second name is needed because the writer does not replace the first document.
    ASSERT_EQ(Write(m_dir.filePath("clamp.pdf")).Message(), "");
    strText = PdfDocument(m_dir.filePath("clamp.pdf")).Text();
    EXPECT_TRUE(strText.contains(QRegularExpression(R"(\n\s*1\s+\S+\s+500\s.*\sclamp\s)"))) << strText.toStdString();
    EXPECT_FALSE(strText.contains(QRegularExpression(R"(\n\s*PULSE OUT\s*\n)"))) << strText.toStdString();
    EXPECT_FALSE(strText.contains("Sync."));
}

// Names as labs type them, in every script, read back from the document.
TEST_F(PdfReportWriterTest, NamesInEveryScriptAreReadBackAsWritten)
{
    const QStringList names = {"Zhāng Wěi 张伟", "山田太郎", "김민준", "Иван Петров", "محمد"};
    m_header.m_strCustomer = names.join(" / ");
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const PdfDocument pdf(m_strPath);
    // Joined Arabic letters read back as their presentation forms, which
    // compatibility normalisation (as a reader's search does) takes back.
    const QString strText = pdf.Text().normalized(QString::NormalizationForm_KC);
    // The names are compared as written here, so one that is added must already be in the form
    // that this normalisation yields.
    for (const QString& strName : names)
        EXPECT_TRUE(strText.contains(strName)) << strName.toStdString();
    // Embedded with only the glyphs used: the fallback font whole is megabytes.
    EXPECT_LT(pdf.Bytes().size(), 400 * 1024);
    // Only the embedding is checked, not the family, as scripts outside the main font come from
    // another one.
    for (const QString& strFont : pdf.Fonts())
        EXPECT_TRUE(strFont.contains(QRegularExpression(R"(Identity-H\s+yes\s)"))) << strFont.toStdString();
}

// Published as the workbook is: never over another file or through a link,
// new names in a folder, nothing left behind when cancelled.
TEST_F(PdfReportWriterTest, IsPublishedWithoutReplacingAnythingAndLeavesNothingWhenCancelled)
{
    QFile earlier(m_strPath);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier report");
    earlier.close();
    // The link points at a file that does not exist. A plain existence check follows the link and
    // finds nothing, so the link itself has to be noticed.
    QFile::link(m_dir.filePath("planted.pdf"), m_dir.filePath("link.pdf"));
    EXPECT_EQ(Write(m_strPath).m_strReason, m_strPath + " already exists");
    EXPECT_EQ(Write(m_dir.filePath("link.pdf")).m_strReason, m_dir.filePath("link.pdf") + " is a symbolic link");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier report");

    const QString strFolder = m_dir.filePath("reports");
    const QDateTime time(QDate(2026, 12, 16), QTime(10, 30, 5));
    PdfReportWriter writer(m_doc.m_Setting, m_doc.m_listExecData, m_header, m_input);
    // The folder does not exist yet, so the writer has to make it. The given time becomes the
    // name, with hyphens for the colons.
    EXPECT_EQ(writer.SaveInFolder(strFolder, time).m_strPath, strFolder + "/KESTRIX Report 2026-12-16 10-30-05.pdf");
    // The same second again gives the same name, which is taken, so a number is added.
    EXPECT_EQ(writer.SaveInFolder(strFolder, time).m_strPath, strFolder + "/KESTRIX Report 2026-12-16 10-30-05 (2).pdf");
    writer.SetCancelled([] { return true; });
    EXPECT_EQ(writer.SaveInFolder(strFolder, time).m_nCode, CReportResult::REPORT_CANCELLED);
    // Hidden entries are listed too, so a temporary file left by the cancelled call would be
    // counted beside the two reports.
    EXPECT_EQ(QDir(strFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

} // namespace

namespace {

// The run's sealed record as the document gets it: an approval voided by a
// later amendment leaves the document a draft, the amendment listed with its reason.
TEST(RunReportInput, TheSealedRecordFillsTheDocumentsSections)
{
    RunAudit audit;
    audit.performer = {"Ann Smith", "ann"};
    audit.generator = RunAudit::Generator{"KESTRIX ORB", "ID 1", "V1.20", "/dev/ttyUSB0"};
    audit.equipment = {{"clamp", "KCC 1", "C-17", QDate(2027, 1, 31)}};
    RunAudit::Amendment amendment;
    amendment.time = QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC);
    amendment.strBy = "Bob Jones";
    amendment.strReason = "typing error";
    audit.amendments = {amendment};
    audit.approval = RunAudit::Approval{QDateTime::currentDateTime(), "Bob Jones", "bob", "ab12", false};

    PdfReportInput input;
    AddAuditToReportInput(audit, "run-1", "ab12", input);
    EXPECT_EQ(input.strRunName, "run-1");
    EXPECT_EQ(input.strSeal, "ab12");
    // Both are tested before the approval is dereferenced below.
    ASSERT_TRUE(input.performed && input.approved);
    EXPECT_EQ(input.approved->strName, "Bob Jones (bob)");
    EXPECT_EQ(input.strGenerator, "KESTRIX ORB, ID 1, firmware V1.20, on /dev/ttyUSB0");
    ASSERT_EQ(input.equipment.size(), 1u);
    EXPECT_EQ(input.equipment[0].strSerial, "C-17");
    ASSERT_EQ(input.amendments.size(), 1u);
    EXPECT_TRUE(input.amendments[0].strText.endsWith("Reason: typing error"));

    audit.approval->bVoid = true;
    // A fresh input, so that the approval filled in by the first call cannot hide that the void
    // one is left out.
    PdfReportInput draft;
    AddAuditToReportInput(audit, "run-1", "cd34", draft);
    EXPECT_FALSE(draft.approved);
    // The voided approval is no deviation of the run, and neither is equipment that lists no
    // generator.
    EXPECT_TRUE(draft.runDeviations.isEmpty());
}

// The register's generator chosen for the run is the one recorded; one that
// differs from the generator that answered is a deviation, the same is none.
TEST(RunReportInput, AGeneratorOtherThanTheRegistersIsADeviation)
{
    RunAudit audit;
    audit.generator = RunAudit::Generator{"KESTRIX ORB", "ORVANTEC, DIDUZOVI KESTRIX V1.20", "V1.20", "/dev/ttyUSB0"};
    // The second type differs from the answering generator's only in its letter case, which must
    // count as the same.
    for (const auto& [szType, bDeviates] : {std::pair{"KESTRIX LUX", true}, {"kestrix orb", false}}) {
        audit.equipment = {{"Generator", szType, "G-1", QDate(2027, 1, 31)}};
        PdfReportInput input;
        AddAuditToReportInput(audit, "run-1", "ab12", input);
        // Compares the whole list, so a second deviation or a leftover one fails as well.
        EXPECT_EQ(input.runDeviations,
                  bDeviates ? QStringList{"The generator that answered (KESTRIX ORB, \"ORVANTEC, DIDUZOVI KESTRIX V1.20\") is "
                                          "not the register's generator KESTRIX LUX (serial G-1)."}
                            : QStringList{})
            << szType;
    }
}

} // namespace
