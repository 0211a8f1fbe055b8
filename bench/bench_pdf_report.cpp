// The report document of the largest setting the edit pages allow (332 842
// steps, the argument being the number of voltages: 461), of a tenth of it,
// and of a 12-step run, so that time per row and the memory it takes show.
//
// pdf_s:          the time to write the document;
// s_per_10k_rows: that time per 10 000 steps;
// rise_MiB:       how far writing it took the peak resident memory above
//                 what the process held before (the steps);
// pages, file_MiB: what was written.
#include "support/LargestSetting.h"
#include "PeakMemory.h"
#include "records/CTestProperty.h"
#include "report/PdfReportWriter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

// nVoltages x "+/-", at every angle when bAngles, else unsynchronised.
CSettingData Setting(int nVoltages, bool bAngles)
{
    CSettingData setting = LargestSetting();
    setting.m_valVolt.m_lEnd = setting.m_valVolt.m_lStart + (nVoltages - 1) * setting.m_valVolt.m_lStep;
    if (!bAngles)
        setting.m_outOutput.m_aopOutputPort[0].m_nSync = 0;
    return setting;
}

CTestProperty CompleteHeader()
{
    CTestProperty header;
    for (const TestPropertyField& field : kTestPropertyFields)
        header.*field.pValue = QString("the %1").arg(QLatin1String(field.szKey));
    return header;
}

void BM_PdfReport(benchmark::State& state)
{
    const CSettingData setting = Setting(int(state.range(0)), state.range(1) != 0);
    CExecList steps;
    setting.MakeExecList(steps);
    for (CExecData& step : steps)
        step.m_nResult = RESULT_PASS;
    const CTestProperty header = CompleteHeader();
    PdfReportInput input;
    input.strNumber = "R-2026-0042";
    input.strProgram = "KESTRIX";
    QTemporaryDir dir;
    int nReport = 0;
    double dSeconds = 0;
    double dRiseMiB = 0;
    qint64 nBytes = 0;
    for (auto _ : state) {
        const QString strPath = dir.filePath(QString("report%1.pdf").arg(++nReport));
        const PeakMemory peak;
        const Clock::time_point start = Clock::now();
        const CReportResult result = PdfReportWriter(setting, steps, header, input).CreateAt(strPath);
        const double dThis = std::chrono::duration<double>(Clock::now() - start).count();
        dRiseMiB = std::max(dRiseMiB, peak.RiseMB() * 1e6 / kMiB);
        if (result.m_nCode != CReportResult::REPORT_SAVED) {
            state.SkipWithError(result.Message().toStdString().c_str());
            return;
        }
        state.SetIterationTime(dThis);
        dSeconds += dThis;
        nBytes = QFileInfo(strPath).size();
        QFile::remove(strPath);
    }
    const double dPerReport = dSeconds / double(state.iterations());
    state.counters["steps"] = double(steps.size());
    state.counters["pdf_s"] = dPerReport;
    state.counters["s_per_10k_rows"] = dPerReport * 10000 / double(steps.size());
    state.counters["rise_MiB"] = dRiseMiB;
    state.counters["file_MiB"] = double(nBytes) / kMiB;
}

BENCHMARK(BM_PdfReport)->Args({461, 1})->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_PdfReport)->Args({46, 1})->Unit(benchmark::kSecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PdfReport)->Args({6, 0})->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
