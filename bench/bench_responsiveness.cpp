// How long the window's event loop stalls while the program talks to a
// silent instrument: max_pause_ms is the longest stretch in which a 1 ms
// timer could not run (a window that waited on the link would show about
// 500 ms, the wait for one byte).
#include "EventLoopPause.h"
#include "app/CRemoteDlg.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"
#include "sim/SimPtyServer.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kWatchMs = 4000;

// "Information" open on an instrument that answered once and then fell silent:
// every check waits out the query, then a search of the silent port.
void BM_ConnectionCheckOfASilentPort(benchmark::State& state)
{
    SimPtyServer server({});
    if (!server.start()) {
        state.SkipWithError("no simulator");
        return;
    }
    qputenv("KESTRIX_PORTS", server.devicePath().toLocal8Bit());
    CDiduzovIntl cntl;
    LinkThread link;
    int nMachineType = 17;
    link.Run([&cntl] { return cntl.SearchInstrument(); });
    server.withInstrument([](SimInstrument& instrument) { instrument.setFault(SimInstrument::Fault::Silence); });
    qint64 nLongest = 0;
    for (auto _ : state) {
        CRemoteDlg dialog(cntl, link, nMachineType);
        dialog.show();
        nLongest = std::max(nLongest, LongestEventLoopPauseMs(kWatchMs));
    }
    state.counters["max_pause_ms"] = double(nLongest);
    link.Run([&cntl] {
        cntl.Close();
        return true;
    });
}
BENCHMARK(BM_ConnectionCheckOfASilentPort)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
