// kestrix-cli new and show, run as a user would.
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
                          "Frequency[Hz]\t5.0\n"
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

TEST_F(FileCommands, RefusalsAndDamage)
{
    ASSERT_EQ(Cli({"new", "--machine", "17", Path("orb.ksx")}).nExit, 0);
    EXPECT_EQ(Cli({"show", Path("orb.ksx")}).nExit, 0); // no machine given: any machine type

    CliRun run = Cli({"show", "--machine", "1", Path("orb.ksx")});
    EXPECT_EQ(run.nExit, 3);
    EXPECT_EQ(run.strErr, "This data is for a type different from the connected machine.\n");
    EXPECT_TRUE(run.strOut.isEmpty());

    QFile text(Path("text.ksx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("not a setting file\n").repeated(12)); // long enough for the text its first byte claims
    text.close();
    run = Cli({"show", Path("text.ksx")});
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strErr, "This file is not data for KESTRIX.\n");

    QFile::resize(Path("orb.ksx"), 7000);
    run = Cli({"show", Path("orb.ksx")});
    EXPECT_EQ(run.nExit, 4);
    EXPECT_TRUE(run.strErr.contains("truncated")) << run.strErr.toStdString();
}

TEST_F(FileCommands, BadUsageAndMissingFiles)
{
    EXPECT_EQ(Cli({"show"}).nExit, 5);
    EXPECT_EQ(Cli({"new", "--machine", "x", Path("b.ksx")}).nExit, 5);
    EXPECT_EQ(Cli({"show", Path("a.ksx"), Path("b.ksx")}).nExit, 5);
    EXPECT_EQ(Cli({"show", Path("missing.ksx")}).nExit, 6);
    EXPECT_EQ(Cli({"new", Path("no/folder/c.ksx")}).nExit, 6);
}

} // namespace
