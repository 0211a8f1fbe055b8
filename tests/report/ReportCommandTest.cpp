// kestrix-cli report, run as a separate program; always with --out, so no
// application is ever asked to open a workbook.
#include "app/AppInfo.h"
#include "app/ProgramSettings.h"
#include "app/ReportHeaderSettings.h"
#include "data/CKestrixDoc.h"
#include "data/ZonedTime.h"
#include "records/SetUpPhoto.h"
#include "records/CTestProperty.h"
#include "records/JournalFolder.h"
#include "records/JournalWriter.h"
#include "records/People.h"
#include "records/RunRecord.h"
#include "report/PdfDocument.h"
#include "report/SweepSetting.h"
#include "report/XlsxWorkbook.h"
#include "link/LinkThread.h"
#include "support/CliRun.h"
#include "support/FileEdit.h"
#include "support/FakeInstrument.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperator.h"
#include "support/SpecialFiles.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Saves a setting file in a folder of its own, which the tests hand to kestrix-cli. They judge a
// call by its exit code, its two output streams and the files it leaves, since the program shares
// no memory with the test.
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
        // An expectation, because googletest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(doc.SaveFile(m_strSetting).Ok());
    }

    static CliRun Run(const QStringList& args) { return Cli(QStringList{"report"} + args); }

    // Makes a file in the test's folder and returns its full path. It returns a value, so here too
    // a failure to open can only be an expectation.
    QString Written(const QString& strName, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(strName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Declared first because the two paths below are made from it when the members are
    // initialised.
    QTemporaryDir m_dir;
    QString m_strSetting = m_dir.filePath("sweep.ksx");
    QString m_strOut = m_dir.filePath("report.xlsx");
};

TEST_F(ReportCommandTest, WritesTheReportOfTheFileAndPrintsItsPath)
{
    const CliRun run = Run({"--out", m_strOut, m_strSetting});
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString();
    // The path and a line feed are all that goes to standard output, so a script can take it as it
    // is.
    EXPECT_EQ(run.strOut, m_strOut + "\n");

    const XlsxWorkbook book(m_strOut);
    EXPECT_EQ(book.SheetNames(), QStringList({"Condition", "Content", " "}));
    const QMap<QString, QString> content = book.SheetTexts("Content");
    // The steps start in row 11, so step 8 is in row 11 + 8 - 1 = 18, and an empty A19 shows that
    // no ninth one follows.
    EXPECT_EQ(content["A18"], "Step   8");
    EXPECT_EQ(content["B18"], "1000");
    EXPECT_EQ(content["D18"], "90");
    EXPECT_FALSE(content.contains("A19"));
    // A setting that has not been run has no judgements: the result column holds dashes and the
    // comment is empty. Reading a cell that is absent from the constant map also gives an empty
    // text.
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
    // Exit code 7 is what these tests expect whenever a report could not be saved.
    EXPECT_EQ(run.nExit, 7);
    // Both values are put in by one call of arg, so a percent sign within the first path cannot be
    // taken for the second placeholder.
    EXPECT_EQ(run.strErr, QString("The report could not be saved in %1: %2 already exists.\n").arg(m_dir.path(), strTaken));
    QFile taken(strTaken);
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "an earlier report");
}

// Nothing is created before the target is checked, nothing is written
// through a link, and no special file is taken for a new workbook.
TEST_F(ReportCommandTest, TargetsThatAreNoNewFileAreRefusedBeforeAnythingIsMade)
{
    const QString strEarlier = Written("earlier.xlsx", "an earlier report");
    QFile::link(strEarlier, m_dir.filePath("link-to-file.xlsx"));
    QFile::link(m_dir.filePath("planted.xlsx"), m_dir.filePath("dangling.xlsx"));
    // Opening a FIFO for writing can wait for a reader without end, so it has to be refused by its
    // kind before it is opened.
    MakeFifo(m_dir.filePath("fifo.xlsx"));
    // Both texts are names relative to the test's folder. The reason starts with the target as
    // given, so filePath turns it into the full message.
    const struct {
        const char* target;
        const char* reason;
    } cases[] = {
        {"dangling.xlsx", "dangling.xlsx is a symbolic link"},
        {"link-to-file.xlsx", "link-to-file.xlsx is a symbolic link"},
        {"fifo.xlsx", "fifo.xlsx already exists"},
        {"new folder/", "new folder/ is the name of a folder, not of a file"},
        {".", ". is the name of a folder, not of a file"},
    };
    // QDir::System makes the listing include the FIFO and the dangling link, which are left out
    // otherwise.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const auto& c : cases) {
        const QString strTarget = m_dir.filePath(c.target);
        const CliRun run = Run({"--out", strTarget, m_strSetting});
        EXPECT_EQ(run.nExit, 7) << c.target;
        // The folder in the message is worked out for each target: for "new folder/" it is that
        // folder itself, although it does not exist.
        EXPECT_EQ(run.strErr, QString("The report could not be saved in %1: %2.\n")
                                  .arg(QFileInfo(strTarget).absolutePath(), m_dir.filePath(c.reason)));
        EXPECT_TRUE(run.strOut.isEmpty()) << c.target;
    }
    // An unchanged listing also shows that the missing folder was not made on the way to the
    // refusal.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    QFile earlier(strEarlier);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier report");
}

// The size limit is an error of the write, not the end of the program: also
// where the finished workbook would fit but the rows written on the way to
// it do not, which must not leave a workbook short of rows.
TEST_F(ReportCommandTest, AFileSizeLimitFailsTheReportWithTheSystemsReasonAndLeavesNothing)
{
    CKestrixDoc many; // 46 voltages x "+/-" x 361 angles: rows of some 13 MB, a workbook under 1 MB
    many.m_Setting = SweepSetting();
    many.m_Setting.m_ulMachineType = 1;
    many.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 200, 200, 650, 10, {}, {}};
    // From 0 to 360 by 1 gives 361 angles, so the list has 46 x 2 x 361 = 33212 steps.
    many.m_Setting.m_outOutput.m_aopOutputPort[0].m_valAngle = {CSettingData::VALUE_SWEEP, 0, 0, 360, 1, {}, {}};
    many.MakeExecList();
    const QString strMany = m_dir.filePath("many.ksx");
    ASSERT_TRUE(many.SaveFile(strMany).Ok());
    // The limits pick the place of the failure. 4096 bytes are too few for even the small
    // workbook, while 4 MiB hold the large one but not its rows, which are written first.
    const struct {
        const char* name;
        QString strSetting;
        rlim_t nLimit;
    } cases[] = {
        {"the workbook does not fit", m_strSetting, 4096},
        {"only its rows do not fit", strMany, 4 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        // Hidden files are listed so that a temporary file left behind is noticed. Both cases can
        // use the same output name, as neither may leave it.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Calls Cli directly because Run does not pass on a limit. The limit is meant for the
        // program started, not for the test.
        const CliRun run = Cli({"report", "--out", m_strOut, c.strSetting}, FileSizeLimit(c.nLimit));
        EXPECT_EQ(run.nExit, 7) << c.name;
        // The reason is the system's own text for the error EFBIG.
        EXPECT_TRUE(run.strErr.endsWith(QString("The report could not be saved in %1: File too large.\n").arg(m_dir.path())))
            << c.name << ": " << run.strErr.toStdString();
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before) << c.name;
    }
}

} // namespace

namespace {

// The report header and the run journals as kestrix-cli finds them.
class RunReportTest : public ReportCommandTest
{
protected:
    // Where kestrix-cli, a program of its own, keeps the run journals.
    static QString JournalFolder()
    {
        // Read from the environment, which the started program shares, so both arrive at the same
        // folder. The variable has to be set for the tests.
        return qEnvironmentVariable("XDG_DATA_HOME") + "/Orvantec/KESTRIX/journal";
    }

    // kestrix-cli reads the settings this test process writes, which are in
    // the test-mode folder of QStandardPaths.
    void SetUp() override
    {
        // Journals of an earlier test would show up in the list and could take part in the
        // numbering of reports.
        QDir(JournalFolder()).removeRecursively();
        // Kept so that TearDown can put it back; the variable belongs to the whole test process,
        // not to one test.
        m_configHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME",
                QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toLocal8Bit());
        // Drops a header saved by an earlier test, so that fields not given on the command line
        // start out blank.
        QSettings(QLatin1String(AppInfo::kOrganization), QLatin1String(AppInfo::kApplication)).clear();
    }
    // A variable that was not set before is left empty, which the XDG convention treats like
    // unset.
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_configHome); }

    QByteArray m_configHome;

    // A run of the setting: steps 1 and 2 ended, stopped at step 3, strSeen
    // observed of the EUT in step 3 when given, approved by Cy Young and then
    // amended: step 2 judged FAIL with a comment; the name of its journal.
    QString KeptRun(const CTestProperty& header, const QString& strSeen = {})
    {
        CKestrixDoc doc;
        EXPECT_TRUE(doc.OpenFile(m_strSetting, 1).Ok());
        doc.MakeExecList();
        // The caller's header is constant, while the run's start time is read back from this copy
        // further down.
        CTestProperty runHeader = header;
        RunRecord record(doc, runHeader);
        // The journal is started before the people, the equipment and the steps are set, so that
        // it records them.
        EXPECT_TRUE(record.StartJournal(JournalFolder()));
        record.SetOperator("Ann Smith");
        record.SetGenerator({"KESTRIX LUX", "ORVANTEC, DIDUZOVI KESTRIX V1.20", "V1.20", "/dev/ttyUSB0"});
        // The workbook's test expects the clamp to be OVERDUE, so this date must lie before the
        // day of the run.
        record.SetEquipment({{"clamp", "KCC 1", "C-17", QDate(2026, 1, 31)}});
        // A test that wants a photo has to set m_strPhoto before it calls this.
        if (!m_strPhoto.isEmpty()) {
            QString strError;
            EXPECT_TRUE(record.AttachPhoto(m_strPhoto, "bench set-up", strError)) << strError.toStdString();
        }
        // The indexes 0 and 1 are started and ended, index 2 is only started. That makes the 2/8
        // in the journal list and leaves step 3 without a result.
        for (int i = 0; i < 3; ++i) {
            record.StepStarted(i);
            if (i == 2 && !strSeen.isEmpty())
                record.OpenEutObservation("operator", strSeen);
            if (i < 2)
                record.StepEnded(i);
        }
        record.TestEnded(2, RunRecord::TestEnd::Stopped);
        record.End("closed");
        QString strError;
        // The order matters: the judgement below comes after the approval and so voids it. Judged
        // first, the run would stay approved.
        EXPECT_TRUE(record.Approve("Cy Young", strError)) << strError.toStdString();
        // Index 1 is step 2. Result and comment change together, which makes one amendment with
        // two lines.
        record.Judge(1, RESULT_FAIL, "flashover", {}, {"Bob Jones", "seen on the video"});
        m_timeTest = runHeader.m_timeTest;
        // Taken after the last entry, so it is the seal that the other program has to find for the
        // finished journal.
        m_seal = record.Seal();
        return record.Name();
    }

    // The same, every header field "run KEY" but the report number prefix.
    QString KeptRunWithEveryField(const QString& strPrefix, const QString& strSeen = {})
    {
        CTestProperty header;
        for (const TestPropertyField& field : kTestPropertyFields)
            header.*field.pValue = QString("run %1").arg(field.szKey);
        // Set after the loop, which has just filled the prefix like the other fields. Numbers are
        // then made from it, such as R-2026-0001 from "R-2026-". The filled fields keep the
        // document from being refused for a blank one.
        header.m_strReportPrefix = strPrefix;
        return KeptRun(header, strSeen);
    }

    // Reads the journal from disk at each call, so it sees what kestrix-cli has added since. The
    // leading colons are needed because the fixture's own KeptRun and JournalFolder hide the types
    // of the same names.
    static ::KeptRun Kept(const QString& strRun) { return ::JournalFolder(JournalFolder()).Find(strRun); }

    // Seconds since the epoch, the start of the last run made by KeptRun.
    int64_t m_timeTest = 0;
    QByteArray m_seal;
    QString m_strPhoto; // of the set-up, attached to the run when given
};

TEST_F(RunReportTest, TheKeptHeaderReachesTheReportAndOptionsOverrideIt)
{
    CTestProperty kept;
    for (const TestPropertyField& field : kTestPropertyFields)
        kept.*field.pValue = QString("kept %1").arg(field.szKey);
    QString strError;
    // Saved by this process and read by the other one, which works because SetUp points both at
    // the same settings folder.
    ASSERT_TRUE(ReportHeaderSettings::Save(kept, strError)) << strError.toStdString();

    // An option with an empty value overrides too: the operator must come out blank, not as "kept
    // operator".
    const CliRun run = Run({"--out", m_strOut, "--serial", "SN 42", "--operator", "", m_strSetting});
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString();
    const QMap<QString, QString> condition = XlsxWorkbook(m_strOut).SheetTexts("Condition");
    EXPECT_EQ(condition["C2"], "kept company");
    EXPECT_EQ(condition["C3"], "kept location");
    EXPECT_EQ(condition["C5"], "kept model");
    EXPECT_EQ(condition["C6"], "SN 42");
    EXPECT_EQ(condition["C7"], "");
    EXPECT_EQ(condition["C8"], "kept standard");
    EXPECT_EQ(condition["H7"], "kept temperature");
    EXPECT_EQ(condition["H8"], "kept humidity");
    EXPECT_EQ(condition["H9"], "kept atmospheric");
    EXPECT_EQ(condition["H5"], "----"); // nothing has run
    EXPECT_EQ(condition["H6"], "----");
}

TEST_F(RunReportTest, AKeptRunIsListedAndReportedWithItsHeaderJudgementsAndComments)
{
    CTestProperty header;
    header.m_strCompany = "Run Lab";
    QString strError;
    // With an empty header kept in the settings, "Run Lab" can only have come from the journal.
    ASSERT_TRUE(ReportHeaderSettings::Save(CTestProperty(), strError)); // the kept header is not the run's
    const QString strRun = KeptRun(header);

    const CliRun list = Cli({"journal", "list"});
    ASSERT_EQ(list.nExit, 0) << list.strErr.toStdString();
    // One line for each run, its six fields parted by tabs. The count is asserted before the
    // fields are read by index.
    const QStringList fields = list.strOut.trimmed().split('\t');
    ASSERT_EQ(fields.size(), 6) << list.strOut.toStdString();
    EXPECT_EQ(fields[0], strRun);
    EXPECT_EQ(fields[2], m_strSetting);
    EXPECT_EQ(fields[3], "2/8");
    EXPECT_EQ(fields[4], "stopped; approval void: amended after approval");
    EXPECT_EQ(fields[5], QString::fromLatin1(m_seal));

    const CliRun run = Run({"--out", m_strOut, "--journal", strRun});
    ASSERT_EQ(run.nExit, 0) << run.strErr.toStdString();
    const XlsxWorkbook book(m_strOut);
    const QMap<QString, QString> condition = book.SheetTexts("Condition");
    EXPECT_EQ(condition["C2"], "Run Lab");
    EXPECT_EQ(condition["H5"], QDateTime::fromSecsSinceEpoch(m_timeTest).toString("yyyy/MM/dd"));
    EXPECT_EQ(condition["H6"], ZonedTime::Text(QDateTime::fromSecsSinceEpoch(m_timeTest), "HH:mm:ss"));
    const QMap<QString, QString> content = book.SheetTexts("Content");
    // Step 1 ended without an objection and counts as PASS, step 2 shows the amended judgement,
    // and step 3, stopped, has no result. The one FAIL decides the overall result in N3.
    EXPECT_EQ(content["G11"], "PASS");
    EXPECT_EQ(content["G12"], "FAIL");
    EXPECT_EQ(content["H12"], "flashover");
    EXPECT_EQ(content["G13"], "------");
    EXPECT_EQ(content["N3"], "FAIL");

    // The record: name and seal, people, equipment, amendments.
    const QString strStart = ZonedTime::Text(QDateTime::fromSecsSinceEpoch(m_timeTest), "yyyy/MM/dd HH:mm:ss");
    // The cells of the run's record below the conditions. The approval cell gives the reason why
    // it is void in place of the approver's name.
    const std::pair<const char*, QString> cells[] = {
        {"B33", "Run"},
        {"C33", strRun},
        {"B34", "Seal"},
        {"C34", QString::fromLatin1(m_seal)},
        {"B35", "Performed by"},
        {"B36", "Approved by"},
        {"C36", "approval void: amended after approval"},
        {"C37", "KESTRIX LUX, \"ORVANTEC, DIDUZOVI KESTRIX V1.20\", firmware V1.20, port /dev/ttyUSB0"},
        {"C38", "clamp KCC 1 (serial C-17, calibration due 2026-01-31) OVERDUE"},
        {"B40", "Amendments"},
        {"G40", "reason: seen on the video"},
    };
    for (const auto& [szCell, strText] : cells)
        EXPECT_EQ(condition[szCell], strText) << szCell;
    // The login name in brackets depends on the machine, so only the text before it and the start
    // time after it are compared.
    EXPECT_TRUE(condition["C35"].startsWith("Ann Smith (")) << condition["C35"].toStdString();
    EXPECT_TRUE(condition["C35"].endsWith(" on " + strStart)) << condition["C35"].toStdString();
    EXPECT_TRUE(condition["C40"].endsWith(", Bob Jones (" + People::LoginName() + ")")) << condition["C40"].toStdString();
    // Each change is shown as old value, arrow, new value, and both changes of the one judgement
    // share a cell.
    EXPECT_EQ(condition["D40"], "step 2 result: \"PASS\" -> \"FAIL\"\nstep 2 comment: \"\" -> \"flashover\"");

    // A journal whose chain is broken is still reported, and says so.
    ReplaceInFile(JournalFolder() + "/" + strRun + ".journal", "\"step\":1,", "\"step\":3,");
    // An existing workbook is not replaced, so the first one has to go before the second call.
    QFile::remove(m_strOut);
    ASSERT_EQ(Run({"--out", m_strOut, "--journal", strRun}).nExit, 0);
    EXPECT_TRUE(XlsxWorkbook(m_strOut).SheetTexts("Condition")["C34"].startsWith("record does not verify (line "));
}

// The document comes from kestrix-pdf, started by kestrix-cli with the same
// arguments. Each number issued is a record of the run's journal, which is
// where the next one finds the number it supersedes; the records change
// neither the seal nor the approval.
TEST_F(RunReportTest, TheDocumentOfAKeptRunTakesTheNextNumberAndSupersedesTheLastOneItsJournalRecords)
{
    const QString strRun = KeptRunWithEveryField("R-2026-");
    const QString strFirst = m_dir.filePath("first.pdf");
    // One call can write both kinds of report. The paths are printed with the document first,
    // whatever the order of the files on disk.
    const CliRun first = Run({"--pdf", strFirst, "--out", m_strOut, "--journal", strRun});
    ASSERT_EQ(first.nExit, 0) << first.strErr.toStdString();
    EXPECT_EQ(first.strOut, strFirst + "\n" + m_strOut + "\n");
    const QString strText = PdfDocument(strFirst).Text();
    for (const QString& strExpected : {QString("Report R-2026-0001"), QString("run company"), QString("flashover"),
                                       QString("Step 3 was stopped before its end."), QString("The run ended: stopped."),
                                       strRun, QString::fromLatin1(m_seal), QString("End of report")})
        EXPECT_TRUE(strText.contains(strExpected)) << strExpected.toStdString();
    EXPECT_FALSE(strText.contains("Supersedes"));
    // The end is read from the journal, because KeptRun does not hand it out.
    const QDateTime ended = Kept(strRun).m_testEnded; // step 3 stopped
    ASSERT_TRUE(ended.isValid());
    EXPECT_TRUE(strText.contains(QRegularExpression("Ended +" + ended.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"))))
        << strText.toStdString();
    EXPECT_EQ(XlsxWorkbook(m_strOut).SheetTexts("Condition")["C2"], "run company");

    // The approver is entered among the known people before the run is approved in that name.
    ASSERT_EQ(Cli({"people", "add", "Carl Doe"}).nExit, 0);
    const CliRun approved = Cli({"journal", "approve", strRun, "--by", "Carl Doe"});
    ASSERT_EQ(approved.nExit, 0) << approved.strErr.toStdString();
    // The seal is the second line that verify prints. It is taken after the approval and before
    // the second document, so the checks further down show that later numbers leave it as it is.
    const QString strSeal = Cli({"journal", "verify", strRun}).strOut.split('\n').value(1);
    const QString strSecond = m_dir.filePath("second.pdf");
    const CliRun second = Run({"--pdf", strSecond, "--journal", strRun, "--reason", "approved after review"});
    ASSERT_EQ(second.nExit, 0) << second.strErr.toStdString();
    const QString strSecondText = PdfDocument(strSecond).Text();
    EXPECT_TRUE(strSecondText.contains("Report R-2026-0002"));
    EXPECT_TRUE(strSecondText.contains("Supersedes R-2026-0001 because approved after review"));
    EXPECT_TRUE(strSecondText.contains("Carl Doe"));
    EXPECT_FALSE(strSecondText.contains("DRAFT"));

    // Another program's report of the run (the sequence is the lab's, the
    // numbers the journal's) is the one the next supersedes.
    {
        // The block ends this record before the next document is asked for, which has to write to
        // the same journal itself.
        CKestrixDoc doc;
        CTestProperty recordHeader;
        RunRecord record(doc, recordHeader);
        ASSERT_TRUE(record.ContinueJournal(Kept(strRun)));
        QString strError;
        // A number of a different form. The next document supersedes it but still counts on from
        // its own sequence, to R-2026-0003.
        ASSERT_TRUE(record.IssueReport("LAB-7", "R-2026-0002", {}, strError)) << strError.toStdString();
    }
    const QString strThird = m_dir.filePath("third.pdf");
    ASSERT_EQ(Run({"--pdf", strThird, "--journal", strRun}).nExit, 0);
    EXPECT_TRUE(PdfDocument(strThird).Text().contains("Supersedes LAB-7"));

    const CliRun verified = Cli({"journal", "verify", strRun, "--seal", strSeal});
    EXPECT_EQ(verified.nExit, 0) << verified.strErr.toStdString();
    EXPECT_TRUE(PdfDocument(strThird).Text().contains(strSeal));
    const CliRun list = Cli({"journal", "list"});
    EXPECT_TRUE(list.strOut.contains("\t" + strSeal + "\n")) << list.strOut.toStdString();
    EXPECT_FALSE(list.strOut.contains("approval void")) << list.strOut.toStdString();
    const ::KeptRun kept = Kept(strRun);
    QStringList issued;
    // Number, the one superseded, then the reason. The first report has neither of the last two,
    // which leaves the two blanks at the end of "R-2026-0001 <  ".
    for (const RunAudit::IssuedReport& report : kept.m_audit.reports)
        issued << report.strNumber + " < " + report.strSupersedes + " " + report.strReason;
    EXPECT_EQ(issued, QStringList({"R-2026-0001 <  ", "R-2026-0002 < R-2026-0001 approved after review",
                                   "LAB-7 < R-2026-0002 ", "R-2026-0003 < LAB-7 "}));
}

// A photo of the set-up is kept with the run: its hash in the journal, its
// copy beside the journal printed in the document; a copy changed afterwards
// no longer verifies.
TEST_F(RunReportTest, APhotoOfTheSetUpIsKeptHashedPrintedAndVerified)
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    // Computed here from the bytes, independently of the program, and used below both as the
    // recorded value and as the copy's file name.
    const QString strSha256 = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
    // Has to be set, and the file written and closed, before KeptRun attaches it.
    m_strPhoto = m_dir.filePath("bench.png");
    QFile source(m_strPhoto);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(png);
    source.close();
    const QString strRun = KeptRunWithEveryField("R-");
    const ::KeptRun kept = Kept(strRun);
    ASSERT_EQ(kept.m_audit.photos.size(), 1);
    EXPECT_EQ(kept.m_audit.photos[0].strSha256, strSha256);
    QFile journal(kept.m_strPath);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_TRUE(journal.readAll().contains(("\"sha256\":\"" + strSha256 + "\"").toLatin1()));
    const QString strCopy = SetUpPhoto::FolderOf(kept.m_strPath) + "/" + strSha256 + ".png";
    EXPECT_EQ(FileBytes(strCopy), png);
    // With the original gone, the reports and the verification below can only use the copy beside
    // the journal.
    ASSERT_TRUE(QFile::remove(m_strPhoto)); // the run keeps its own copy
    EXPECT_EQ(Cli({"journal", "verify", strRun}).nExit, 0);
    ASSERT_EQ(Run({"--out", m_strOut, "--journal", strRun}).nExit, 0);
    const QMap<QString, QString> condition = XlsxWorkbook(m_strOut).SheetTexts("Condition");
    EXPECT_EQ(condition["B42"], "Photos of the set-up");
    EXPECT_EQ(condition["C42"], "bench set-up");
    EXPECT_EQ(condition["D42"], "SHA-256 " + strSha256);

    const QString strPdf = m_dir.filePath("report.pdf");
    const CliRun written = Run({"--pdf", strPdf, "--journal", strRun});
    ASSERT_EQ(written.nExit, 0) << written.strErr.toStdString();
    const QString strText = PdfDocument(strPdf).Text().simplified();
    EXPECT_TRUE(strText.contains("Photographs of the test set-up")) << strText.toStdString();
    EXPECT_TRUE(strText.contains("bench set-up (SHA-256 " + strSha256 + ")")) << strText.toStdString();

    QFile copy(strCopy);
    // One byte added at the end is enough: the copy keeps its name but no longer has the hash
    // recorded for it.
    ASSERT_TRUE(copy.open(QIODevice::Append));
    copy.write("x");
    copy.close();
    const CliRun changed = Cli({"journal", "verify", strRun});
    // Exit code 14 stands for a run that does not verify, unlike the 7 of a report that could not
    // be saved.
    EXPECT_EQ(changed.nExit, 14);
    EXPECT_TRUE(changed.strErr.contains("its photo " + strSha256 + ".png was changed after it was attached"))
        << changed.strErr.toStdString();
}

// Two documents of one run at once: the second waits while the first
// records its number, and both are issued, one superseding the other.
TEST_F(RunReportTest, TwoDocumentsOfARunAtOnceAreBothIssued)
{
    const QString strRun = KeptRunWithEveryField("R-");
    QProcess reports[2];
    // Both are started before either is waited for, so that their work on the journal can overlap.
    for (int i = 0; i < 2; ++i)
        reports[i].start(QStringLiteral(KESTRIX_CLI),
                         {"report", "--pdf", m_dir.filePath(QString("at-once-%1.pdf").arg(i)), "--journal", strRun});
    for (QProcess& report : reports) {
        EXPECT_EQ(ExitStatus(report, 120000), 0) << report.readAllStandardError().toStdString();
    }
    // Read from disk afterwards: a number lost by one program writing over the other's entry would
    // leave a single report here.
    EXPECT_EQ(Kept(strRun).m_audit.reports.size(), 2u);
}

// A journal that cannot be written (another program holds it, or it is past
// the file size limit) refuses the document, which takes no number.
TEST_F(RunReportTest, ADocumentOfARunWhoseJournalCannotBeWrittenIsRefused)
{
    // The observation alone puts 262144 characters into the journal, well over the 160 KiB limit
    // used further down.
    const QString strRun = KeptRunWithEveryField("R-", QString(256 * 1024, u'x')); // a journal larger than the document
    const QString strPdf = m_dir.filePath("report.pdf");
    {
        const ::KeptRun kept = Kept(strRun);
        QString strError;
        // Holds the journal open for writing until the block ends. The holder is this test, so the
        // refusal must name the test's own process.
        const std::unique_ptr<JournalWriter> pHolder = JournalWriter::OpenToEnd(kept.m_strPath, kept.m_chain.Head(), strError);
        ASSERT_TRUE(pHolder) << strError.toStdString();
        const CliRun refused = Run({"--pdf", strPdf, "--journal", strRun});
        EXPECT_EQ(refused.nExit, 7);
        EXPECT_TRUE(refused.strErr.contains("the run journal cannot be written: ")) << refused.strErr.toStdString();
        EXPECT_TRUE(refused.strErr.contains(QString(" is being written by process %1 (")
                                                .arg(QCoreApplication::applicationPid())))
            << refused.strErr.toStdString();
        EXPECT_FALSE(QFile::exists(strPdf));
    }
    // The document fits under the file size limit, the journal does not:
    // the document is removed again, and its number goes back.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    // The limit of 160 KiB lies between the sizes of the two files: the document is written first
    // and fits, then adding to the journal fails.
    const CliRun full = Cli({"report", "--pdf", strPdf, "--journal", strRun}, FileSizeLimit(160 * 1024));
    EXPECT_EQ(full.nExit, 7);
    EXPECT_TRUE(full.strErr.contains(".journal could not be written: File too large.")) << full.strErr.toStdString();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot), before);

    const CliRun issued = Run({"--pdf", strPdf, "--journal", strRun});
    ASSERT_EQ(issued.nExit, 0) << issued.strErr.toStdString();
    // The first number of the sequence, although two attempts came before: neither refusal used
    // one up.
    EXPECT_TRUE(PdfDocument(strPdf).Text().contains("Report R-0001"));
    EXPECT_EQ(Kept(strRun).m_audit.LastReportNumber(), "R-0001");
}

TEST_F(RunReportTest, ADocumentLackingMandatoryFieldsIsRefusedNamingThemUntilMarkedNotApplicable)
{
    const QString strPdf = m_dir.filePath("report.pdf");
    // Customer and operator are left out on purpose, and SetUp has emptied the kept header, so
    // nothing else can supply them.
    const CliRun refused = Run({"--pdf", strPdf, "--company", "Lab", "--address", "1 Main St", "--model", "M",
                                "--serial", "S", "--edition", "2012", m_strSetting});
    EXPECT_EQ(refused.nExit, 7);
    EXPECT_EQ(refused.strErr, QString("The report could not be saved in %1: the report needs Customer, Operator: "
                                      "fill them in or mark them N/A with a reason.\n")
                                  .arg(m_dir.path()));
    EXPECT_FALSE(QFile::exists(strPdf));
    // Exit code 5 means wrong arguments: here a key that no field has, below a known key without a
    // reason after it.
    EXPECT_EQ(Run({"--pdf", strPdf, "--na", "nosuch=x", m_strSetting}).nExit, 5);
    EXPECT_EQ(Run({"--pdf", strPdf, "--na", "customer", m_strSetting}).nExit, 5);

    const CliRun marked = Run({"--pdf", strPdf, "--company", "Lab", "--address", "1 Main St", "--model", "M",
                               "--serial", "S", "--edition", "2012", "--operator", "O. Perator", "--na",
                               "customer=internal test", m_strSetting});
    ASSERT_EQ(marked.nExit, 0) << marked.strErr.toStdString();
    EXPECT_TRUE(PdfDocument(strPdf).Text().contains("N/A: internal test"));
}

TEST_F(RunReportTest, AMissingRunOrAFileBesideARunIsRefused)
{
    EXPECT_EQ(Run({"--out", m_strOut, "--journal", "run-none"}).nExit, 6);
    // The same unknown run as above, but 5 instead of 6: a journal and a setting file together are
    // turned down before the run is looked up.
    EXPECT_EQ(Run({"--out", m_strOut, "--journal", "run-none", m_strSetting}).nExit, 5);
    EXPECT_EQ(Run({"--out", m_strOut}).nExit, 5);
    EXPECT_EQ(Cli({"journal", "show"}).nExit, 5);
    // One check for all the calls above that named this path.
    EXPECT_FALSE(QFile::exists(m_strOut));
}

// Whatever stands where the settings file should be that is no plain file
// of a sensible size (a FIFO, a huge sparse file) is never read: the report
// is written with the defaults, and that is told.
TEST_F(RunReportTest, ASettingsFileThatCannotBeUsedLeavesTheDefaults)
{
    const QString strConf = ProgramSettings::FilePath();
    // Each case has its way of making the file and the text to be told about it. The functions
    // keep a reference to strConf, which outlives them.
    const struct {
        const char* name;
        std::function<void()> make;
        QString strTold;
    } cases[] = {
        {"FIFO", [&] { MakeFifo(strConf); }, strConf + " is not a regular file.\n"},
        {"3 GiB",
         [&] {
             QFile file(strConf);
             file.open(QIODevice::WriteOnly);
             // Only the length is set, so hardly any disk space is used for 3221225472 bytes. The
             // cast comes before the shift because the value does not fit in an int.
             file.resize(qint64(3) << 30); // sparse
         },
         strConf + " is larger than 1048576 bytes.\n"},
    };
    // The folder may not exist yet, and neither the FIFO nor the sparse file could be made without
    // it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(strConf).path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away what the case before has made, so that a FIFO is not opened in place of a
        // new file.
        QFile::remove(strConf);
        c.make();
        const CliRun run = Run({"--out", m_strOut, m_strSetting});
        EXPECT_EQ(run.nExit, 0) << run.strErr.toStdString();
        EXPECT_TRUE(run.strErr.contains("Settings file not used, the defaults apply: " + c.strTold))
            << run.strErr.toStdString();
        // The default company is blank, so an empty cell agrees with the message that the defaults
        // apply.
        EXPECT_EQ(XlsxWorkbook(m_strOut).SheetTexts("Condition")["C2"], "");
        QFile::remove(m_strOut);
    }
    // The settings path is shared by the tests of this process, so the sparse file must not stay
    // for the next one.
    QFile::remove(strConf);
}

} // namespace
