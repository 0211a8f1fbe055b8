// kestrix-cli run --yes --no-report against kestrix-sim with a large time
// scale, so each 2 s step passes in 20 ms and the specified 200 ms run poll
// sets the pace; the second argument 1 paces the line at 9600 baud, as the
// instrument's is. Checks that every step passed and that the simulator
// received exactly the expected commands.
// wall_s: the whole command, the search included; ms_per_step: wall_s / steps;
// peak_rss_MB: the highest resident memory of the kestrix-cli process
// (compare 100 with 1000 steps: it stays flat).
#include "data/CKestrixDoc.h"
#include "support/RunCommandLog.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// nSteps (a multiple of 4) steps of 2 s: voltages from 200 V by 10 V, "+/-", 0 and 90 degrees.
CKestrixDoc Setting(int nSteps)
{
    CKestrixDoc doc;
    doc.OnNewDocument(17, 0);
    CSettingData& setting = doc.m_Setting;
    setting.m_lTestTime = 2;
    setting.m_ulPola = 3;
    setting.m_valVolt = {CSettingData::VALUE_SWEEP, 200, 200, 200 + 10 * (nSteps / 4 - 1), 10, {}, {}};
    CSettingData::OUTPUT_PORT& cdn = setting.m_outOutput.m_aopOutputPort[0];
    cdn.m_nSync = 1;
    cdn.m_valAngle = {CSettingData::VALUE_SWEEP, 0, 0, 90, 90, {}, {}};
    doc.MakeExecList();
    return doc;
}

struct Finished {
    int nExit = -1;
    double dPeakMB = 0;
};

// The program's own resource use comes with its exit status from wait4.
Finished Spawn(const QStringList& args, const QString& strPorts, const QString& strOutPath)
{
    std::vector<QByteArray> owned{QByteArrayLiteral(KESTRIX_CLI_PATH)};
    for (const QString& arg : args)
        owned.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& arg : owned)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    QByteArray ports = "KESTRIX_PORTS=" + strPorts.toLocal8Bit();
    std::vector<char*> env{ports.data()};
    for (char** p = environ; *p; ++p)
        env.push_back(*p);
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = strOutPath.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int nError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (nError != 0)
        return {};
    int nStatus = 0;
    rusage usage{};
    if (wait4(pid, &nStatus, 0, &usage) != pid || !WIFEXITED(nStatus))
        return {};
    return {WEXITSTATUS(nStatus), double(usage.ru_maxrss) * 1024 / 1e6};
}

void BM_RunAgainstTheSimulator(benchmark::State& state)
{
    const int nSteps = int(state.range(0));
    QStringList simArgs{"--time-scale", "100"};
    if (state.range(1))
        simArgs << "--baud-pacing";
    QTemporaryDir dir;
    const QString strSetting = dir.filePath("run.ksx");
    const QString strLog = dir.filePath("commands.log");
    const QString strOut = dir.filePath("out.txt");
    CKestrixDoc doc = Setting(nSteps);
    if (!doc.SaveFile(strSetting).Ok() || int(doc.m_listExecData.size()) != nSteps) {
        state.SkipWithError("setting not written");
        return;
    }
    QProcess sim;
    sim.start(QStringLiteral(KESTRIX_SIM_PATH), simArgs + QStringList{"--log", strLog});
    if (!sim.waitForReadyRead(5000)) {
        state.SkipWithError("kestrix-sim did not start");
        return;
    }
    const QString strDevice = QString::fromLocal8Bit(sim.readLine().trimmed());

    Finished run;
    double dWall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run = Spawn({"run", "--yes", "--no-report", strSetting}, strDevice, strOut);
        dWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sim.terminate();
    sim.waitForFinished(3000);

    QFile out(strOut);
    out.open(QIODevice::ReadOnly);
    const QByteArray text = out.readAll();
    if (run.nExit != 0 || text.count(" ended: PASS\n") != nSteps || !text.contains("\nRun ended: completed\n"))
        state.SkipWithError("not every step passed");
    else if (RunCommandLog::Read(strLog) != RunCommandLog::Expected(doc.m_listExecData, 0))
        state.SkipWithError("the simulator received other commands");
    state.counters["steps"] = nSteps;
    state.counters["wall_s"] = dWall;
    state.counters["ms_per_step"] = dWall * 1000 / nSteps;
    state.counters["peak_rss_MB"] = run.dPeakMB;
}
BENCHMARK(BM_RunAgainstTheSimulator)
    ->ArgNames({"steps", "paced"})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
