// kestrix-cli as a user meets it, timed as whole processes against its floor
// in the same run, A B A B ...: the ratio is the median of the pairs, so a
// machine whose speed drifts (or that others share) still compares fairly.
//   BM_ShowLargest: `show` of the largest setting (332 842 steps) against
//     `cat` of the same file, both into /dev/null.
//   BM_Start: `--version` and `show` of a new setting against a minimal
//     QtCore program (qtcore-minimal).
#include "support/LargestSetting.h"
#include "WholeProcess.h"
#include "data/CKestrixDoc.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <vector>

namespace {

struct Command {
    QString strProgram;
    QStringList arguments;
};

// Each iteration runs the command, then its floor; the counters are medians.
void TimeAgainstFloor(benchmark::State& state, const Command& command, const Command& floor)
{
    WholeProcess::Seconds(command.strProgram, command.arguments); // the files into the page cache
    std::vector<double> seconds, floorSeconds, ratios;
    for (auto _ : state) {
        seconds.push_back(WholeProcess::Seconds(command.strProgram, command.arguments));
        floorSeconds.push_back(WholeProcess::Seconds(floor.strProgram, floor.arguments));
        if (seconds.back() <= 0 || floorSeconds.back() <= 0) {
            state.SkipWithError("a command failed");
            break;
        }
        ratios.push_back(seconds.back() / floorSeconds.back());
        state.SetIterationTime(seconds.back());
    }
    state.counters["ms"] = WholeProcess::Median(seconds) * 1000;
    state.counters["floor_ms"] = WholeProcess::Median(floorSeconds) * 1000;
    state.counters["ratio"] = WholeProcess::Median(ratios);
}

const QString kCli = QStringLiteral(KESTRIX_CLI_PATH);

struct Settings {
    QTemporaryDir dir;
    QString strLargest = dir.filePath("largest.ksx");
    QString strNew = dir.filePath("new.ksx");

    Settings()
    {
        SaveLargestSetting(strLargest);
        CKestrixDoc fresh;
        fresh.OnNewDocument(1, 0);
        fresh.SaveFile(strNew);
    }
};

const Settings& TheSettings()
{
    static const Settings settings;
    return settings;
}

void BM_ShowLargest(benchmark::State& state)
{
    const QString strPath = TheSettings().strLargest;
    TimeAgainstFloor(state, {kCli, {"show", strPath}}, {QStringLiteral("cat"), {strPath}});
}
BENCHMARK(BM_ShowLargest)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

// range(0): 0 --version, 1 show of a new setting.
void BM_Start(benchmark::State& state)
{
    const QStringList arguments = state.range(0) == 0 ? QStringList{"--version"} : QStringList{"show", TheSettings().strNew};
    TimeAgainstFloor(state, {kCli, arguments}, {QStringLiteral(KESTRIX_QTCORE_MINIMAL_PATH), {"x"}});
}
BENCHMARK(BM_Start)->ArgName("show")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(21)->UseManualTime();

} // namespace
