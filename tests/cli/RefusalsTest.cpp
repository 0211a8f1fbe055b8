// Every kestrix-cli command refuses what it cannot do with its exit status and
// a message, and writes nothing; one table for all commands.
#include "support/CliRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

class Refusals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(Cli({"new", m_strLux}).nExit, 0);
        const QByteArray bytes = Bytes(m_strLux);
        Write("header.ksx", Replaced(bytes, "Data File", "Dota File"));
        Write("version.ksx", Replaced(bytes, "File Ver.", "File Vex."));
        Write("cut.ksx", bytes.left(100));
    }

    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

    static QByteArray Bytes(const QString& strPath)
    {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file's bytes with one of its UTF-16 texts changed.
    static QByteArray Replaced(QByteArray bytes, const QString& strFrom, const QString& strTo)
    {
        auto utf16 = [](const QString& str) {
            return QByteArray(reinterpret_cast<const char*>(str.utf16()), str.size() * 2);
        };
        EXPECT_TRUE(bytes.contains(utf16(strFrom)));
        return bytes.replace(utf16(strFrom), utf16(strTo));
    }

    void Write(const QString& strName, const QByteArray& bytes) const
    {
        QFile file(Path(strName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The arguments with {dir} replaced by the test's folder.
    QStringList InDir(const QStringList& args) const
    {
        QStringList result;
        for (const QString& arg : args)
            result << QString(arg).replace("{dir}", m_dir.path());
        return result;
    }

    QTemporaryDir m_dir;
    QString m_strLux = Path("lux.ksx");
};

struct Refusal {
    QStringList args;
    int nExit;
    QString strError; // how the error output starts
};

void ExpectRefused(const CliRun& run, const Refusal& refusal)
{
    const std::string what = refusal.args.join(' ').toStdString();
    EXPECT_EQ(run.nExit, refusal.nExit) << what;
    EXPECT_TRUE(run.strErr.startsWith(refusal.strError)) << what << ": " << run.strErr.toStdString();
    EXPECT_TRUE(run.strOut.isEmpty()) << what << ": " << run.strOut.toStdString();
}

TEST_F(Refusals, SettingFilesThatCannotBeRead)
{
    const Refusal files[] = {
        {{"{dir}/header.ksx"}, 1, "This file is not data for KESTRIX.\n"},
        {{"{dir}/version.ksx"}, 2, "File version error.\n"},
        {{"--machine", "17", "{dir}/lux.ksx"}, 3, "This data is for a type different from the connected machine.\n"},
        {{"{dir}/cut.ksx"}, 4, "Failed to open document."},
        {{"{dir}/missing.ksx"}, 6, "Failed to open document."},
    };
    const QStringList commands[] = {
        {"show"}, {"report", "--out", "{dir}/report.xlsx"}, {"run", "--yes", "--report", "{dir}/report.xlsx"}};
    for (const QStringList& command : commands) {
        for (const Refusal& file : files) {
            // run takes the machine type from the instrument
            if (command.first() == "run" && file.args.contains("--machine"))
                continue;
            const Refusal refusal{command + file.args, file.nExit, file.strError};
            ExpectRefused(Cli(InDir(refusal.args)), refusal);
            EXPECT_FALSE(QFile::exists(Path("report.xlsx")));
        }
    }
}

TEST_F(Refusals, BadUsageOfEveryCommand)
{
    const Refusal usage[] = {
        {{}, 5, "Usage: kestrix-cli COMMAND"},
        {{"frobnicate"}, 5, "kestrix-cli: unknown command \"frobnicate\""},
        {{"search", "now"}, 5, "kestrix-cli search: unexpected argument: now\nUsage: kestrix-cli search\n"},
        {{"status", "--machine", "1"}, 5, "kestrix-cli status: Unknown option 'machine'."},
        {{"new"}, 5, "kestrix-cli new: expected one FILE\nUsage: kestrix-cli new [--machine N] [--force] FILE\n"},
        {{"new", "--machine", "x", "{dir}/b.ksx"}, 5, "--machine needs a machine type number (1 or 17)"},
        {{"new", "--out", "{dir}/c.ksx", "{dir}/b.ksx"}, 5, "kestrix-cli new: Unknown option 'out'."},
        {{"show", "{dir}/lux.ksx", "{dir}/lux.ksx"}, 5, "kestrix-cli show: expected one FILE"},
        {{"show", "--machine"}, 5, "kestrix-cli show: Missing value after '--machine'."},
        {{"report", "{dir}/lux.ksx", "--out"}, 5, "kestrix-cli report: Missing value after '--out'."},
        {{"report", "--out", "", "{dir}/lux.ksx"}, 5, "--out needs the path of the workbook to write"},
        {{"report", "--force", "{dir}/lux.ksx"}, 5, "kestrix-cli report: Unknown option 'force'."},
        {{"run", "--from", "0", "{dir}/lux.ksx"}, 5, "--from needs a step number from 1\n"},
        {{"run", "--report", "", "{dir}/lux.ksx"}, 5, "--report needs the path of the workbook to write\n"},
        {{"run", "--report", "{dir}/r.xlsx", "--no-report", "{dir}/lux.ksx"}, 5,
         "--report and --no-report exclude each other\n"},
        {{"run", "--machine", "1", "{dir}/lux.ksx"}, 5, "kestrix-cli run: Unknown option 'machine'."},
    };
    for (const Refusal& refusal : usage)
        ExpectRefused(Cli(InDir(refusal.args)), refusal);
    EXPECT_FALSE(QFile::exists(Path("b.ksx")));
}

// More monitors than a run takes are refused before the instrument is
// looked for, on the command line and in a plan's port.
TEST_F(Refusals, MoreMonitorsThanARunTakes)
{
    QStringList run{"run", "--yes", "--no-report"};
    for (int i = 0; i < 2000; ++i)
        run << "--monitor" << "cmd:true";
    ExpectRefused(Cli(run << m_strLux), {run, 5, "At most 32 monitors may watch a run; 2000 were given.\n"});

    const QString strPlan = Path("plan.ksp");
    ASSERT_EQ(Cli({"plan", "new", strPlan}).nExit, 0);
    QStringList port{"plan", "add-port", strPlan, "--name", "USB", "--kind", "signal", "--level", "1"};
    for (int i = 0; i < 33; ++i)
        port << "--monitor" << QStringLiteral("cmd:probe %1").arg(i);
    const CliRun added = Cli(port);
    EXPECT_EQ(added.nExit, 5);
    EXPECT_TRUE(added.strErr.contains("it has 33 monitors, more than the 32 that may watch a run")) << added.strErr.toStdString();
}

TEST_F(Refusals, FilesThatCannotBeWritten)
{
    const Refusal writes[] = {
        {{"new", "{dir}/lux.ksx"}, 6, "{dir}/lux.ksx already exists; --force replaces it\n"},
        {{"new", "{dir}/no/folder/c.ksx"}, 6, "Failed to save document."},
    };
    for (const Refusal& refusal : writes)
        ExpectRefused(Cli(InDir(refusal.args)), {refusal.args, refusal.nExit, InDir({refusal.strError}).first()});
}

} // namespace

namespace {

// A run whose termination signals could not stop the instrument is not
// started: without a descriptor left for the signal handler, it says so.
TEST_F(Refusals, ARunThatCouldNotCatchSignalsIsNotStarted)
{
    const CliRun run = Cli({"run", "--yes", m_strLux}, [] {
        ::close_range(3, ~0U, 0); // nothing inherited: the limit counts the program's own
        const rlimit limit{4, 4}; // one for the loader, none for the handler
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    EXPECT_EQ(run.nExit, 6);
    EXPECT_EQ(run.strErr, "kestrix-cli: termination signals cannot be caught (Too many open files), so none could "
                          "stop the instrument; the test is not run.\n");
}

} // namespace
