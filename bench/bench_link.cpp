// "QB" status exchanges against kestrix-sim paced at 9600 baud.
// line_ratio: wall time / line time of the bytes exchanged (1.0 is the wire's limit).
// cpu_ratio:  processor time of this process / wall time while exchanging.
#include "link/CDiduzovIntl.h"

#include <QProcess>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sys/resource.h>

namespace {

// ENQ, ACK, STX Q B ETX BCC, STX A B c0 c1 ETX BCC, ACK
constexpr int kBytesPerStatusQuery = 15;
constexpr double kByteSeconds = 10.0 / 9600.0;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_StatusQueryAt9600Baud(benchmark::State& state)
{
    QProcess sim;
    sim.start(QStringLiteral(KESTRIX_SIM_PATH), {"--baud-pacing"});
    if (!sim.waitForReadyRead(5000)) {
        state.SkipWithError("kestrix-sim did not start");
        return;
    }
    qputenv("KESTRIX_PORTS", sim.readLine().trimmed());
    CDiduzovIntl cntl;
    if (!cntl.SearchInstrument()) {
        state.SkipWithError("simulator not found");
        return;
    }

    int64_t failures = 0;
    const double cpuStart = ProcessCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        uint8_t status = 0;
        if (!cntl.QueryStatus(&status))
            ++failures;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double line = double(state.iterations()) * kBytesPerStatusQuery * kByteSeconds;
    state.counters["line_ratio"] = wall / line;
    state.counters["cpu_ratio"] = cpu / wall;
    state.counters["failures"] = double(failures);
    sim.terminate();
    sim.waitForFinished(3000);
}
BENCHMARK(BM_StatusQueryAt9600Baud)->Unit(benchmark::kMillisecond)->Iterations(500)->UseRealTime();

} // namespace
