// kestrix-cli report, run as a separate program; always with --out, so no
// application is ever asked to open a workbook.
#include "data/CKestrixDoc.h"
#include "exec/SweepSetting.h"
#include "exec/XlsxWorkbook.h"
#include "support/CliRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the report command on a setting file in a temporary directory and checks its exit code, its
// printed text and the workbook. Google Test builds the fixture anew for each test, so the
// constructor saves a new setting file before the test body calls Run. One test reads the written
// workbook back cell by cell; the other puts a file at the output path first and expects its bytes
// unchanged.
class ReportCommandTest : public ::testing::Test
{
protected:
    // The sweep setting for machine type 1, with its steps.
    ReportCommandTest()
    {
        CKestrixDoc doc;
        doc.m_Setting = SweepSetting();
        doc.m_Setting.m_ulMachineType = 1;
        doc.MakeExecList();
        EXPECT_TRUE(doc.SaveFile(m_strSetting).Ok());
    }

    static CliRun Run(const QStringList& args) { return Cli(QStringList{"report"} + args); }

    // The QFile is destroyed on return, which flushes and closes it, so the separate program finds
    // the bytes on disk.
    QString Written(const QString& strName, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(strName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Must stay declared before the two paths, whose initialisers call it; members are initialised
    // in declaration order, before the constructor body saves to m_strSetting.
    QTemporaryDir m_dir;
    QString m_strSetting = m_dir.filePath("sweep.ksx");
    QString m_strOut = m_dir.filePath("report.xlsx");
};

TEST_F(ReportCommandTest, WritesTheReportOfTheFileAndPrintsItsPath)
{
    const CliRun run = Run({"--out", m_strOut, m_strSetting});
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString();
    EXPECT_EQ(run.strOut, m_strOut + "\n");

    const XlsxWorkbook book(m_strOut);
    EXPECT_EQ(book.SheetNames(), QStringList({"Condition", "Content", " "}));
    const QMap<QString, QString> content = book.SheetTexts("Content");
    EXPECT_EQ(content["A18"], "Step   8");
    EXPECT_EQ(content["B18"], "1000");
    EXPECT_EQ(content["D18"], "90");
    EXPECT_FALSE(content.contains("A19"));
    // Step n stands in row 10 + n, so the eight steps fill rows 11 to 18 and row 19 has no entry.
    for (int nRow = 11; nRow <= 18; ++nRow) {
        EXPECT_EQ(content[QString("G%1").arg(nRow)], "------");
        EXPECT_EQ(content[QString("H%1").arg(nRow)], "");
    }
    EXPECT_EQ(content["N3"], "------");
    EXPECT_EQ(book.SheetTexts("Condition")["C26"], "0, 90");
}

TEST_F(ReportCommandTest, AnExistingWorkbookIsNotReplaced)
{
    const QString strTaken = Written("report.xlsx", "an earlier report");
    const CliRun run = Run({"--out", strTaken, m_strSetting});
    EXPECT_EQ(run.nExit, 7);
    EXPECT_TRUE(run.strErr.startsWith("Not found MS-Excel.\n")) << run.strErr.toStdString();
    EXPECT_TRUE(run.strErr.contains("already exists")) << run.strErr.toStdString();
    QFile taken(strTaken);
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "an earlier report");
}

} // namespace
