// kestrix-cli new, show and report, run as a user would.
#include "support/CliRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class FileCommands : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

TEST_F(FileCommands, NewThenShow)
{
    ASSERT_EQ(Cli({"new", Path("a.ksx")}).nExit, 0);
    EXPECT_EQ(QFile(Path("a.ksx")).size(), 7154);
    const CliRun run = Cli({"show", "--machine", "1", Path("a.ksx")});
    EXPECT_EQ(run.nExit, 0);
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
    EXPECT_EQ(QFile(Path("earlier.ksx")).size(), 18);

    EXPECT_EQ(Cli({"new", Path("earlier.ksx"), "--force", "--machine", "17"}).nExit, 0);
    EXPECT_EQ(Cli({"show", "--machine", "17", Path("earlier.ksx")}).nExit, 0);
}

TEST_F(FileCommands, OptionsComeInAnyOrder)
{
    ASSERT_EQ(Cli({"new", Path("orb.ksx"), "--machine", "17"}).nExit, 0);
    EXPECT_EQ(Cli({"show", Path("orb.ksx"), "--machine", "17"}).nExit, 0);
    EXPECT_EQ(Cli({"show", Path("orb.ksx"), "--machine=1"}).nExit, 3);

    const CliRun last = Cli({"report", Path("orb.ksx"), "--out", Path("last.xlsx")});
    EXPECT_EQ(last.nExit, 0) << last.strErr.toStdString();
    EXPECT_EQ(last.strOut, Path("last.xlsx") + "\n");
    const CliRun between = Cli({"report", "--machine", "17", "--out", Path("between.xlsx"), Path("orb.ksx")});
    EXPECT_EQ(between.nExit, 0) << between.strErr.toStdString();
    EXPECT_TRUE(QFile::exists(Path("between.xlsx")));
}

} // namespace
