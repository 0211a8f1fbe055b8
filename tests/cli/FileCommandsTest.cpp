// kestrix-cli new, show and report, run as a user would.
#include "data/CKestrixDoc.h"
#include "support/CliRun.h"
#include "support/QtPrinters.h"
#include "support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Each test has a folder of its own, removed with the fixture, so Files() shows just what its own
// commands left behind.
class FileCommands : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    // Hidden and system entries are included so that a temporary file left behind or a special
    // file would show as well.
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QTemporaryDir m_dir;
};

// kestrix-cli with raw bytes as its last argument, passed by the shell:
// QProcess would pass them as UTF-8.
CliRun CliWithRawPath(const QStringList& args, const QByteArray& rawPath)
{
    // Each byte becomes \0 and three octal digits, the form that printf's %b turns back into the
    // byte: 0xFF gives \0377 and "A" gives \0101. The cast to uchar keeps bytes above 127 from
    // turning negative. The escaped text is plain ASCII, so it passes through the environment
    // unchanged.
    QString strEscaped;
    for (const char c : rawPath)
        strEscaped += QStringLiteral("\\0%1").arg(uint(uchar(c)), 3, 8, QLatin1Char('0'));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("RAW_PATH", strEscaped);
    process.setProcessEnvironment(environment);
    // The "sh" after the script is its $0, so "$@" is the program and its arguments, with the
    // decoded path added last. The quotes keep spaces in the path together, and exec puts the
    // program in the shell's place, so the exit status is its own.
    process.start("/bin/sh", QStringList{"-c", "exec \"$@\" \"$(printf '%b' \"$RAW_PATH\")\"", "sh", KESTRIX_CLI} + args);
    // Waits for the process to end, so the output read below is complete.
    const int nExit = ExitStatus(process);
    return {nExit, QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

TEST_F(FileCommands, NewThenShow)
{
    ASSERT_EQ(Cli({"new", Path("a.ksx")}).nExit, 0);
    // Pins the size of a file with one default step. The file-size test relies on it being larger
    // than its limit.
    EXPECT_EQ(QFile(Path("a.ksx")).size(), 7154);
    const CliRun run = Cli({"show", "--machine", "1", Path("a.ksx")});
    EXPECT_EQ(run.nExit, 0);
    // First one value to a line, then the number of steps, then one line for each step with the
    // same values behind its number. The test time takes three fields, 0, 01 and 00, in both
    // parts.
    EXPECT_EQ(run.strOut, "Polarity\t+\n"
                          "Voltage\t500\n"
                          "Frequency[kHz]\t5.0\n"
                          "Pulse\t75\n"
                          "Burst duration[ms]\t15.00\n"
                          "Burst period[ms]\t300\n"
                          "Test time\t0\n"
                          "Test time\t01\n"
                          "Test time\t00\n"
                          "Output port\tCDN\n"
                          "Output lines\tSINGLE PHASE\n"
                          "INJ\tL1, N \n"
                          "Sync.\tASYNC\n"
                          "Angle[deg.]\t------\n"
                          "Steps\t1\n"
                          "1\t+\t500\t5.0\t75\t15.00\t300\t0\t01\t00\tCDN\tSINGLE PHASE\tL1, N \tASYNC\t------\n");
}

TEST_F(FileCommands, NewReplacesAFileOnlyWithForce)
{
    QFile earlier(Path("earlier.ksx"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier setting");
    earlier.close();

    const CliRun refused = Cli({"new", Path("earlier.ksx")});
    EXPECT_EQ(refused.nExit, 6);
    EXPECT_EQ(refused.strErr, Path("earlier.ksx") + " already exists; --force replaces it\n");
    // The text written above has 18 bytes, so the refused command neither emptied nor replaced the
    // file.
    EXPECT_EQ(QFile(Path("earlier.ksx")).size(), 18);

    EXPECT_EQ(Cli({"new", Path("earlier.ksx"), "--force", "--machine", "17"}).nExit, 0);
    // Opening as type 17 succeeds only if the earlier text gave way to a real setting for that
    // machine.
    EXPECT_EQ(Cli({"show", "--machine", "17", Path("earlier.ksx")}).nExit, 0);
}

TEST_F(FileCommands, OptionsComeInAnyOrder)
{
    ASSERT_EQ(Cli({"new", Path("orb.ksx"), "--machine", "17"}).nExit, 0);
    EXPECT_EQ(Cli({"show", Path("orb.ksx"), "--machine", "17"}).nExit, 0);
    // The option may also be joined to its value by an equals sign. The file is for type 17, so
    // asking for type 1 gives exit code 3, which shows that the joined value was read.
    EXPECT_EQ(Cli({"show", Path("orb.ksx"), "--machine=1"}).nExit, 3);

    const CliRun last = Cli({"report", Path("orb.ksx"), "--out", Path("last.xlsx")});
    EXPECT_EQ(last.nExit, 0) << last.strErr.toStdString();
    // On success the path of the report is all that is printed, so a script can use it directly.
    EXPECT_EQ(last.strOut, Path("last.xlsx") + "\n");
    const CliRun between = Cli({"report", "--machine", "17", "--out", Path("between.xlsx"), Path("orb.ksx")});
    EXPECT_EQ(between.nExit, 0) << between.strErr.toStdString();
    EXPECT_TRUE(QFile::exists(Path("between.xlsx")));
}

// Nothing waits on a FIFO or reads a device; nothing but a regular file is replaced.
TEST_F(FileCommands, SpecialFilesAreRefusedAndLeftAsTheyAre)
{
    for (const SpecialFile& special : MakeSpecialFiles(m_dir.path())) {
        // Noted before the save is tried: even with --force the path has to be the same kind of
        // file afterwards, not a regular file put in its place.
        const mode_t nType = FileType(special.strPath);
        CliRun run = Cli({"new", "--force", special.strPath});
        EXPECT_EQ(run.nExit, 6) << special.kind;
        EXPECT_TRUE(run.strErr.startsWith("Failed to save document.\n")) << special.kind;
        EXPECT_EQ(FileType(special.strPath), nType) << special.kind;
        run = Cli({"show", special.strPath});
        EXPECT_EQ(run.nExit, 6) << special.kind;
        EXPECT_TRUE(run.strErr.startsWith("Failed to open document.\n")) << special.kind;
    }
    EXPECT_FALSE(QFile::exists(Path("nowhere.ksx")));
    // These belong to the system and not to the test's folder, so they are opened for reading and
    // never given to "new".
    for (const char* pszSystem : kSystemSpecialFiles) {
        const CliRun run = Cli({"show", pszSystem});
        EXPECT_EQ(run.nExit, 6) << pszSystem;
        EXPECT_EQ(run.strErr, QString("Failed to open document.\n%1 is not a regular file.\n").arg(pszSystem));
        EXPECT_TRUE(run.strOut.isEmpty()) << pszSystem;
    }
}

// The size limit is an error of the write, not the end of the program.
TEST_F(FileCommands, AFileSizeLimitFailsTheSaveAndKeepsThePreviousFile)
{
    ASSERT_EQ(Cli({"new", Path("kept.ksx")}).nExit, 0);
    // 4096 bytes is less than the 7154 of a setting, so the write starts and then fails part of
    // the way, the case in which a file written in place would be lost.
    const CliRun run = Cli({"new", "--force", "--machine", "17", Path("kept.ksx")}, FileSizeLimit(4096));
    EXPECT_EQ(run.nExit, 6);
    EXPECT_EQ(run.strErr, "Failed to save document.\nThe file could not be written completely: File too large\n");
    // The failed save was for type 17, so opening as type 1 proves that the earlier setting is
    // still there.
    EXPECT_EQ(Cli({"show", "--machine", "1", Path("kept.ksx")}).nExit, 0);
    // No partly written file stays behind beside it.
    EXPECT_EQ(Files(), QStringList({"kept.ksx"}));
}

TEST_F(FileCommands, ANameThatIsNotUtf8IsRefused)
{
    const NonUtf8Path name(m_dir.path());
    CliRun run = CliWithRawPath({"new"}, name.raw);
    EXPECT_EQ(run.nExit, 6);
    EXPECT_TRUE(run.strErr.contains("is not valid UTF-8")) << run.strErr.toStdString();
    EXPECT_EQ(Files(), QStringList());

    // A good setting is put under the decoded name and an empty file under the raw one. A program
    // that went by the decoded name would open the good setting and succeed; exit code 6 with the
    // UTF-8 message shows that it did not.
    ASSERT_EQ(Cli({"new", Path("a.ksx")}).nExit, 0);
    QFile::copy(Path("a.ksx"), name.strDecoded); // under the name the program would have used
    ASSERT_TRUE(name.Create({}));
    run = CliWithRawPath({"show"}, name.raw);
    EXPECT_EQ(run.nExit, 6);
    EXPECT_TRUE(run.strErr.contains("is not valid UTF-8")) << run.strErr.toStdString();
}

// A value the instrument cannot be given is refused before any instrument is searched.
TEST_F(FileCommands, ASettingOutOfRangeIsNotRun)
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    // A fixed voltage of 100000 V, far above the 4800 V limit. Saving accepts it, so the check
    // tested here is the one made by "run".
    doc.m_Setting.m_valVolt = {CSettingData::VALUE_FIX, 100000, 0, 0, 0, {}, {}};
    ASSERT_TRUE(doc.SaveFile(Path("hot.ksx")).Ok());
    const CliRun run = Cli({"run", "--yes", "--no-journal", "--no-report", Path("hot.ksx")});
    // Exit code 4 is for a setting that cannot be run. The test sets up no instrument, so the
    // range message also shows that the check does not need one.
    EXPECT_EQ(run.nExit, 4);
    EXPECT_EQ(run.strErr,
              "The setting cannot be run: the voltage 100000 V is outside the instrument's range 200 V to 4800 V.\n");
    EXPECT_TRUE(run.strOut.isEmpty());
}

} // namespace

// The helper behind every command run by the tests: a command that hangs
// fails the test that expected it to succeed.
TEST(ProcessExit, ACommandStillRunningAfterItsTimeIsAFailure)
{
    QProcess process;
    process.start("sleep", {"10"});
    // Makes sure the command really runs, so that the -1 below comes from the time limit and not
    // from a program that could not be started.
    ASSERT_TRUE(process.waitForStarted());
    // The command needs 10 seconds and gets 200 milliseconds. ExitStatus() returns -1, a value no
    // command tested here is expected to give, and also ends the process, as the next check shows,
    // so that a hanging command is not left running.
    EXPECT_EQ(ExitStatus(process, 200), -1);
    EXPECT_EQ(process.state(), QProcess::NotRunning);
}
