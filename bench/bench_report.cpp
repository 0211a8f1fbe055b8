// The report of the largest setting the edit pages allow: 461 voltages
// (200-4800 V by 10 V) x "+/-" x 361 synchronised angles (0-360 by 1) =
// 332 842 steps.
// peak_MiB:        the process's peak resident memory, steps included.
// report_peak_MiB: how far the peak rose above the memory held before the first report.
#include "LargestSetting.h"
#include "exec/CReportWriter.h"
#include "exec/CTestProperty.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0 / kMiB; // ru_maxrss is in KiB
}

double ResidentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long nPages = 0;
    long nResident = 0;
    statm >> nPages >> nResident;
    return double(nResident) * double(sysconf(_SC_PAGESIZE)) / kMiB;
}

void BM_ReportOfTheLargestSetting(benchmark::State& state)
{
    const CSettingData setting = LargestSetting();
    CExecList steps;
    setting.MakeExecList(steps);
    for (CExecData& step : steps)
        step.m_nResult = 2;
    const CTestProperty property;
    QTemporaryDir dir;
    const double dResidentBefore = ResidentMiB();
    int nReport = 0;
    qint64 nBytes = 0;
    for (auto _ : state) {
        const QString strPath = dir.filePath(QString("report%1.xlsx").arg(++nReport));
        const CReportResult result = CReportWriter(setting, steps, property).CreateAt(strPath);
        if (result.m_nCode != CReportResult::REPORT_SAVED) {
            state.SkipWithError(result.Message().toStdString().c_str());
            return;
        }
        nBytes = QFileInfo(strPath).size();
    }
    state.counters["steps"] = double(steps.size());
    state.counters["file_MiB"] = double(nBytes) / kMiB;
    state.counters["peak_MiB"] = PeakResidentMiB();
    state.counters["report_peak_MiB"] = PeakResidentMiB() - dResidentBefore;
}

BENCHMARK(BM_ReportOfTheLargestSetting)->Unit(benchmark::kSecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
