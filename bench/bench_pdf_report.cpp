// The report document of the largest setting the edit pages allow (332 842
// steps, the argument being the number of voltages: 461), of a tenth of it,
// and of a 12-step run, so that time per row and the memory it takes show.
//
// pdf_s:          the time to write the document;
// s_per_10k_rows: that time per 10 000 steps;
// rise_MiB:       how far writing it took the peak resident memory above
//                 what the process held before (the steps);
// pages, file_MiB: what was written.
//
// BM_PdfReportAgainstOnePass writes the document and then the same step rows
// painted in one pass by plain QPdfWriter and QPainter, alternately: the CPU
// ratio is the median of the pairs, the size ratio that of the files.
#include "support/LargestSetting.h"
#include "PeakMemory.h"
#include "data/ItemText.h"
#include "lab/PerformanceCriteria.h"
#include "WholeProcess.h"
#include "records/CTestProperty.h"
#include "report/PdfReportWriter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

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

CExecList PassedSteps(const CSettingData& setting)
{
    CExecList steps;
    setting.MakeExecList(steps);
    for (CExecData& step : steps)
        step.m_nResult = RESULT_PASS;
    return steps;
}

PdfReportInput Input()
{
    PdfReportInput input;
    input.strNumber = "R-2026-0042";
    input.strProgram = "KESTRIX";
    return input;
}

void BM_PdfReport(benchmark::State& state)
{
    const CSettingData setting = Setting(int(state.range(0)), state.range(1) != 0);
    const CExecList steps = PassedSteps(setting);
    const CTestProperty header = CompleteHeader();
    const PdfReportInput input = Input();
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

double CpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// The floor: the texts of each step's row drawn on A4 pages at 600 dpi in
// the report's table font, one line a row, a page number at each foot, in
// one pass.
void WriteOnePass(const CExecList& steps, const QString& strPath)
{
    QPdfWriter pdf(strPath);
    pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(600);
    QFont font("DejaVu Sans");
    font.setPointSizeF(6.5);
    font.setStyleStrategy(QFont::PreferNoShaping);
    QPainter painter(&pdf);
    painter.setFont(font);
    const double dMm = 600 / 25.4;
    const double dLine = painter.fontMetrics().lineSpacing() + 0.6 * dMm;
    const double dColumn = 180 * dMm / 16;
    const QString strObserved = PerformanceCriteria::Text(PerformanceCriteria::Observed::None);
    constexpr int kItems[] = {ITEM_POLARITY,     ITEM_VOLTAGE, ITEM_FREQUENCY, ITEM_PULSE,  ITEM_BURST_DURA,
                              ITEM_BURST_PERIOD, ITEM_INJ,     ITEM_ANGLE,     ITEM_RESULT, ITEM_COMMENT};
    double dY = 20 * dMm;
    int nPage = 1;
    for (size_t nStep = 0; nStep < steps.size(); ++nStep) {
        if (dY + dLine > 280 * dMm) {
            painter.drawText(QPointF(170 * dMm, 288 * dMm), QString("Page %1").arg(nPage++));
            pdf.newPage();
            dY = 20 * dMm;
        }
        const CExecData& step = steps[nStep];
        QStringList texts{QString::number(nStep + 1), strObserved,
                          QString::asprintf("%d:%02d:%02d", step.m_lTestTime / 3600, step.m_lTestTime / 60 % 60,
                                            step.m_lTestTime % 60)};
        for (const int nItem : kItems)
            texts << step.GetItemText(nItem);
        double dX = 15 * dMm;
        for (const QString& strText : texts) {
            if (!strText.isEmpty())
                painter.drawText(QPointF(dX, dY), strText);
            dX += dColumn;
        }
        dY += dLine;
    }
    painter.drawText(QPointF(170 * dMm, 288 * dMm), QString("Page %1").arg(nPage));
}

void BM_PdfReportAgainstOnePass(benchmark::State& state)
{
    const CSettingData setting = Setting(int(state.range(0)), true);
    const CExecList steps = PassedSteps(setting);
    const CTestProperty header = CompleteHeader();
    const PdfReportInput input = Input();
    QTemporaryDir dir;
    const QString strReport = dir.filePath("report.pdf");
    const QString strOnePass = dir.filePath("one-pass.pdf");
    std::vector<double> reportCpu, onePassCpu, ratios;
    for (auto _ : state) {
        QFile::remove(strReport);
        double dStart = CpuSeconds();
        if (PdfReportWriter(setting, steps, header, input).CreateAt(strReport).m_nCode != CReportResult::REPORT_SAVED) {
            state.SkipWithError("the report was not written");
            return;
        }
        reportCpu.push_back(CpuSeconds() - dStart);
        dStart = CpuSeconds();
        WriteOnePass(steps, strOnePass);
        onePassCpu.push_back(CpuSeconds() - dStart);
        ratios.push_back(reportCpu.back() / onePassCpu.back());
        state.SetIterationTime(reportCpu.back() + onePassCpu.back());
    }
    state.counters["steps"] = double(steps.size());
    state.counters["report_cpu_s"] = WholeProcess::Median(reportCpu);
    state.counters["one_pass_cpu_s"] = WholeProcess::Median(onePassCpu);
    state.counters["cpu_ratio"] = WholeProcess::Median(ratios);
    state.counters["report_MiB"] = double(QFileInfo(strReport).size()) / kMiB;
    state.counters["one_pass_MiB"] = double(QFileInfo(strOnePass).size()) / kMiB;
    state.counters["size_ratio"] = double(QFileInfo(strReport).size()) / double(QFileInfo(strOnePass).size());
}

BENCHMARK(BM_PdfReportAgainstOnePass)->Arg(461)->Unit(benchmark::kSecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PdfReportAgainstOnePass)->Arg(46)->Unit(benchmark::kSecond)->Iterations(5)->UseManualTime();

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
