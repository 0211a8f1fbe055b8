// kestrix-cli and the link library against kestrix-sim running as its own
// program, over a pseudo-terminal.
#include "link/CDiduzovIntl.h"
#include "support/SimProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct CliResult {
    // Stays -1 when RunCli returns an empty result, so a run that never finished cannot match the
    // 0 or 8 the tests expect.
    int exitCode = -1;
    QString output;
};

// Sets KESTRIX_PORTS only in the child's copy of the environment, leaving this process unchanged.
// Only standard output is captured. A program that fails to start, or runs beyond 20 seconds,
// yields the default CliResult.
CliResult RunCli(const QStringList& arguments, const QString& ports)
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KESTRIX_PORTS", ports);
    cli.setProcessEnvironment(environment);
    cli.start(QStringLiteral(KESTRIX_CLI_PATH), arguments);
    if (!cli.waitForFinished(20000))
        return {};
    return {cli.exitCode(), QString::fromLocal8Bit(cli.readAllStandardOutput())};
}

TEST(SimProcess, CliSearchesAndReadsStatusThroughALink)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("kestrix-port");
    const QString log = dir.filePath("commands.log");
    SimProcess sim({"--model", "1", "--link", link, "--log", log});
    ASSERT_FALSE(sim.devicePath().isEmpty());

    // The ports are separated by a colon and counted from 1: the nonexistent path is port 1, so
    // the link is reported as "Port 2".
    const CliResult search = RunCli({"search"}, "/nonexistent/port:" + link);
    EXPECT_EQ(search.exitCode, 0);
    EXPECT_EQ(search.output, "Port 2: " + link
                                 + "\nIdentity: ORVANTEC, DIDUZOVI (current firmware)\nModel: KESTRIX LUX\n");

    sim.control("error-now 4");
    const CliResult status = RunCli({"status"}, link);
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.output.contains("Status: 0x20 (error)\n")) << status.output.toStdString();
    EXPECT_TRUE(status.output.contains("Error: LINE SYNC. ERROR / AC power not connected\n"));
    EXPECT_TRUE(status.output.contains("Test timer: 0 s\n"));

    QFile commands(log);
    ASSERT_TRUE(commands.open(QIODevice::ReadOnly));
    // The log spans both CLI runs in order, so an extra, missing or reordered command in either
    // one fails here.
    EXPECT_EQ(commands.readAll(), "QA\nQT\nQA\nQT\nQB\nQQ\nQF\n");
}

TEST(SimProcess, CliNamesTheOlderFirmwareAndMissingInstruments)
{
    SimProcess sim({"--old-firmware"});
    const CliResult older = RunCli({"search"}, sim.devicePath());
    EXPECT_EQ(older.exitCode, 0);
    EXPECT_TRUE(older.output.contains("(older firmware)")) << older.output.toStdString();

    const CliResult none = RunCli({"search"}, "/nonexistent/port");
    EXPECT_EQ(none.exitCode, 8);
    EXPECT_EQ(none.output, "No instrument found.\n");
}

TEST(SimProcess, KilledSimulatorFailsTheExchangeAndIsNotFoundAgain)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("kestrix-port");
    SimProcess sim({"--link", link});
    // The search runs in this process, so the variable is set here and removed at the end.
    qputenv("KESTRIX_PORTS", link.toLocal8Bit());
    CDiduzovIntl cntl;
    ASSERT_TRUE(cntl.SearchInstrument());

    sim.control("fault silence");
    QThread::msleep(100);
    // QueryStatus blocks this thread, so the kill comes from another, delayed to let the query
    // start first.
    std::thread killer([&] {
        QThread::msleep(100);
        ::kill(static_cast<pid_t>(sim.process().processId()), SIGKILL);
    });
    // Starts nonzero so that the later check for 0 proves the failed query overwrote it.
    uint8_t status = 0xFF;
    EXPECT_FALSE(cntl.QueryStatus(&status));
    killer.join();
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(cntl.QueryStatus(&status));
    EXPECT_FALSE(cntl.SearchInstrument());
    qunsetenv("KESTRIX_PORTS");
}

} // namespace
