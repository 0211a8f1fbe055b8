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

class PdfReportWriterTest : public ::testing::Test
{
protected:
    // The eight sweep steps, judged, with a complete header and a run's record:
    // an observation with an override, an instrument error, an amendment,
    // equipment overdue for calibration, no approval yet.
    PdfReportWriterTest()
    {
        m_doc.m_Setting = SweepSetting();
        m_doc.m_Setting.m_ulMachineType = 1;
        m_doc.MakeExecList();
        for (CExecData& step : m_doc.m_listExecData)
            step.m_nResult = RESULT_PASS;
        m_doc.m_listExecData[2].m_nResult = RESULT_FAIL;
        m_doc.m_listExecData[2].m_strComment = "display flickered";
        for (const TestPropertyField& field : kTestPropertyFields)
            m_header.*field.pValue = QString("the %1").arg(QLatin1String(field.szKey));
        m_header.m_strModel = "EUT-7";
        StepNotes& notes = m_notes[2];
        notes.nObserved = PerformanceCriteria::Observed::b;
        notes.strEffect = "display reset";
        notes.effectSeconds = 2.5;
        notes.strOverride = "lab manager's decision";
        m_notes[5].errors << "E3 overvoltage";
        m_input.strProgram = "KESTRIX 9.9";
        m_input.strNumber = "R-2026-0042";
        m_input.strSupersedes = "R-2026-0041";
        m_input.issued = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
        m_input.testStarted = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
        m_input.amendments.push_back({QDateTime(QDate(2026, 12, 15), QTime(11, 0)), "A. Reviewer", "step 3 comment corrected"});
        m_input.equipment.push_back({"Coupling clamp", "CC-17", QDate(2026, 1, 31)});
        m_input.equipment.push_back({"Oscilloscope", "OS-3", QDate(2027, 6, 30)});
    }

    CReportResult Write(const QString& strPath)
    {
        PdfReportWriter writer(m_doc.m_Setting, m_doc.m_listExecData, m_header, m_input);
        writer.SetNotes(&m_notes, PerformanceCriteria::Criterion::B);
        return writer.CreateAt(strPath);
    }

    QTemporaryDir m_dir;
    QString m_strPath = m_dir.filePath("report.pdf");
    CKestrixDoc m_doc;
    CTestProperty m_header;
    RunNotes m_notes;
    PdfReportInput m_input;
};

TEST_F(PdfReportWriterTest, IsAPdfA1bWithEveryFontEmbeddedAndAnOutputIntent)
{
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const PdfDocument pdf(m_strPath);
    const QStringList fonts = pdf.Fonts();
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& strFont : fonts) {
        EXPECT_TRUE(strFont.startsWith("DejaVuSans")) << strFont.toStdString();
        // name, type, encoding, then emb
        EXPECT_TRUE(strFont.contains(QRegularExpression(R"(Identity-H\s+yes\s)"))) << strFont.toStdString();
    }
    const QString strMeta = pdf.Metadata();
    EXPECT_TRUE(strMeta.contains(R"(pdfaid:part="1")")) << strMeta.toStdString();
    EXPECT_TRUE(strMeta.contains(R"(pdfaid:conformance="B")")) << strMeta.toStdString();
    const QByteArray bytes = pdf.Bytes();
    EXPECT_TRUE(bytes.contains("/OutputIntents"));
    EXPECT_TRUE(bytes.contains("/GTS_PDFA1"));
}

TEST_F(PdfReportWriterTest, HoldsTheFieldsTheStepsTheDeviationsAndTheEnd)
{
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const QString strText = PdfDocument(m_strPath).Text();
    for (const char* szExpected :
         {"Test report — Electrical fast transient / burst immunity", "R-2026-0042", "Supersedes R-2026-0041",
          "the company", "the address", "the location", "the customer", "EUT-7", "the serial", "the description",
          "IEC 61000-4-4, the edition", "the standard", "the temperature", "the humidity", "the atmospheric",
          "2026-12-15 09:00:00", "CC-17, calibration due 2026-01-31 — OVERDUE", "OS-3, calibration due 2027-06-30",
          "B: ", "display reset", "2.5", "display flickered", "Overall result: FAIL",
          "Step 6: instrument error: E3 overvoltage", "Step 3: result set against the decision rule: lab manager's decision",
          "step 3 comment corrected", "The results relate only to the item tested.", "Performed by", "the operator",
          "Approved by", "not approved", "End of report"})
        EXPECT_TRUE(strText.contains(QString::fromUtf8(szExpected))) << szExpected;
    EXPECT_FALSE(strText.contains("OS-3, calibration due 2027-06-30 — OVERDUE"));
    // Every step has its row: number, polarity, voltage.
    for (int nStep = 1; nStep <= 8; ++nStep) {
        const CExecData& step = m_doc.m_listExecData[size_t(nStep - 1)];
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
    m_doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 200, 200, 650, 10, {}, {}}; // 46 x 2 x 2 steps
    m_doc.MakeExecList();
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const QStringList pages = PdfDocument(m_strPath).PageTexts();
    ASSERT_GE(pages.size(), 4);
    for (int n = 0; n < pages.size(); ++n) {
        const QString& strPage = pages[n];
        EXPECT_TRUE(strPage.contains("Report R-2026-0042")) << n;
        EXPECT_TRUE(strPage.contains(QString("Page %1 of %2").arg(n + 1).arg(pages.size()))) << n;
        EXPECT_TRUE(strPage.contains(QString::fromUtf8("DRAFT — not approved"))) << n;
        EXPECT_TRUE(strPage.contains("KESTRIX 9.9")) << n;
        EXPECT_EQ(strPage.contains("End of report"), n == pages.size() - 1) << n;
    }
    for (int n = 2; n < pages.size() - 1; ++n)
        EXPECT_TRUE(pages[n].contains("Observed")) << n << pages[n].toStdString();
    EXPECT_TRUE(pages.join("").contains(QRegularExpression(R"(\n\s*184\s)")));
}

TEST_F(PdfReportWriterTest, AnApprovedReportIsNoDraftAndNamesWhoApprovedIt)
{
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
    m_header.m_strEdition = " ";
    const CReportResult refused = Write(m_strPath);
    EXPECT_EQ(refused.m_nCode, CReportResult::REPORT_NOT_CREATED);
    EXPECT_EQ(refused.m_strReason, "the report needs Customer, Edition: fill them in or mark them N/A with a reason");
    EXPECT_FALSE(QFile::exists(m_strPath));

    m_input.notApplicable = {{"customer", "internal development test"}, {"edition", "lab's own method"}};
    ASSERT_EQ(Write(m_strPath).Message(), "");
    const QString strText = PdfDocument(m_strPath).Text();
    EXPECT_TRUE(strText.contains("N/A: internal development test"));
    EXPECT_TRUE(strText.contains("N/A: lab's own method"));
}

// Published as the workbook is: never over another file or through a link,
// new names in a folder, nothing left behind when cancelled.
TEST_F(PdfReportWriterTest, IsPublishedWithoutReplacingAnythingAndLeavesNothingWhenCancelled)
{
    QFile earlier(m_strPath);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier report");
    earlier.close();
    QFile::link(m_dir.filePath("planted.pdf"), m_dir.filePath("link.pdf"));
    EXPECT_EQ(Write(m_strPath).m_strReason, m_strPath + " already exists");
    EXPECT_EQ(Write(m_dir.filePath("link.pdf")).m_strReason, m_dir.filePath("link.pdf") + " is a symbolic link");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier report");

    const QString strFolder = m_dir.filePath("reports");
    const QDateTime time(QDate(2026, 12, 16), QTime(10, 30, 5));
    PdfReportWriter writer(m_doc.m_Setting, m_doc.m_listExecData, m_header, m_input);
    EXPECT_EQ(writer.SaveInFolder(strFolder, time).m_strPath, strFolder + "/KESTRIX Report 2026-12-16 10-30-05.pdf");
    EXPECT_EQ(writer.SaveInFolder(strFolder, time).m_strPath, strFolder + "/KESTRIX Report 2026-12-16 10-30-05 (2).pdf");
    writer.SetCancelled([] { return true; });
    EXPECT_EQ(writer.SaveInFolder(strFolder, time).m_nCode, CReportResult::REPORT_CANCELLED);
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
    ASSERT_TRUE(input.performed && input.approved);
    EXPECT_EQ(input.approved->strName, "Bob Jones (bob)");
    EXPECT_EQ(input.strGenerator, "KESTRIX ORB, ID 1, firmware V1.20, on /dev/ttyUSB0");
    ASSERT_EQ(input.equipment.size(), 1u);
    EXPECT_EQ(input.equipment[0].strSerial, "C-17");
    ASSERT_EQ(input.amendments.size(), 1u);
    EXPECT_TRUE(input.amendments[0].strText.endsWith("Reason: typing error"));

    audit.approval->bVoid = true;
    PdfReportInput draft;
    AddAuditToReportInput(audit, "run-1", "cd34", draft);
    EXPECT_FALSE(draft.approved);
}

} // namespace
