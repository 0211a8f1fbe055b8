// The report of the largest setting the edit pages allow: 461 voltages
// (200-4800 V by 10 V) x "+/-" x 361 synchronised angles (0-360 by 1) =
// 332 842 steps; the argument is the number of voltages, so a tenth of
// them shows how time and memory grow with the steps.
//
// Each repetition writes the report and, beside it, the same step table
// formatted on its own and streamed straight into the library (the floor
// the report is held to):
// report_s and direct_s:             their times;
// time_ratio:                        report_s / direct_s;
// report_rise_MiB, direct_rise_MiB:  how far each took the peak resident
//                                    memory above what it held before (the steps).
#include "support/LargestSetting.h"
#include "PeakMemory.h"
#include "report/CReportWriter.h"
#include "records/CTestProperty.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

CSettingData SettingWithVoltages(int nVoltages)
{
    CSettingData setting = LargestSetting();
    setting.m_valVolt.m_lEnd = setting.m_valVolt.m_lStart + (nVoltages - 1) * setting.m_valVolt.m_lStep;
    return setting;
}

// Characters of a UTF-8 text without line breaks.
double Characters(const char* szUtf8)
{
    double dCharacters = 0;
    for (; *szUtf8; ++szUtf8)
        dCharacters += (uchar(*szUtf8) & 0xC0) != 0x80 ? 1 : 0;
    return dCharacters;
}

// A step's cells as the report shows them, formatted here on their own, so
// the anchor shares no code with the report: the step number, voltage,
// polarity, angle (synchronised steps on the coupling network only), result.
struct StepCells {
    char szStep[16], szVolt[16], szAngle[16];
    const char* szPolarity;
    const char* szResult;
};

StepCells CellsOf(const CExecData& step, uint32_t nStep)
{
    static const char* const kResults[] = {"------", "FAIL", "PASS"};
    StepCells cells{};
    std::snprintf(cells.szStep, sizeof cells.szStep, "Step%4u", nStep);
    std::snprintf(cells.szVolt, sizeof cells.szVolt, "%d", step.m_lVolt);
    if (step.m_nOutputPort == 0 && step.m_nSync == 1)
        std::snprintf(cells.szAngle, sizeof cells.szAngle, "%d", step.m_lAngle);
    else
        std::snprintf(cells.szAngle, sizeof cells.szAngle, "------");
    cells.szPolarity = step.m_nPola == 1 ? "-" : "+";
    cells.szResult = step.m_nResult >= 0 && step.m_nResult <= 2 ? kResults[step.m_nResult] : kResults[0];
    return cells;
}

// The step table as the report writes it (texts, formats, column widths),
// streamed straight into the library with nothing in between. The few dozen
// fixed cells of the two sheets are left out: they weigh nothing here.
void WriteDirectly(const QString& strPath, const QString& strScratchFolder, const CExecList& steps)
{
    QByteArray scratch = QFile::encodeName(strScratchFolder);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratch.data();
    lxw_workbook* pBook = workbook_new_opt(QFile::encodeName(strPath).constData(), &options);
    lxw_format* pTop = workbook_add_format(pBook);
    format_set_align(pTop, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* pText = workbook_add_format(pBook);
    format_set_align(pText, LXW_ALIGN_VERTICAL_TOP);
    format_set_num_format_index(pText, 49);
    workbook_add_worksheet(pBook, "Condition");
    lxw_worksheet* pSheet = workbook_add_worksheet(pBook, "Content");
    workbook_add_worksheet(pBook, " ");

    const int anColumns[] = {1, 2, 3, 6, 7};
    double adWidth[8] = {};
    auto write = [&](uint32_t nRow, int nCol, const char* szText, lxw_format* pFormat) {
        worksheet_write_string(pSheet, nRow, lxw_col_t(nCol), szText, pFormat);
        adWidth[nCol] = std::max(adWidth[nCol], Characters(szText));
    };
    worksheet_write_string(pSheet, 2, 13, "PASS", pText);
    const char* const aszTitles[] = {"Voltage [V]", "Polarity", "Angle [deg]", "Result", "Comment"};
    for (int i = 0; i < 5; ++i)
        write(9, anColumns[i], aszTitles[i], pTop);
    uint32_t nRow = 10;
    for (const CExecData& step : steps) {
        const StepCells cells = CellsOf(step, nRow - 9);
        const QByteArray comment = step.m_strComment.toUtf8();
        const char* const aszCells[] = {cells.szVolt, cells.szPolarity, cells.szAngle, cells.szResult, comment.constData()};
        write(nRow, 0, cells.szStep, pText);
        for (int i = 0; i < 5; ++i)
            write(nRow, anColumns[i], aszCells[i], pText);
        ++nRow;
    }
    for (int nCol = 0; nCol < 8; ++nCol) {
        if (adWidth[nCol] > 0)
            worksheet_set_column(pSheet, lxw_col_t(nCol), lxw_col_t(nCol), std::max(adWidth[nCol] + 1.5, 8.43), nullptr);
    }
    workbook_close(pBook);
}

template <typename Write> double Seconds(double& dRiseMiB, Write write)
{
    const PeakMemory peak;
    const Clock::time_point start = Clock::now();
    write();
    const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    dRiseMiB = std::max(dRiseMiB, peak.RiseMB() * 1e6 / kMiB);
    return dSeconds;
}

void BM_Report(benchmark::State& state)
{
    const CSettingData setting = SettingWithVoltages(int(state.range(0)));
    CExecList steps;
    setting.MakeExecList(steps);
    for (CExecData& step : steps)
        step.m_nResult = 2;
    const CTestProperty property;
    QTemporaryDir dir;
    int nReport = 0;
    qint64 nBytes = 0;
    double dReportSeconds = 0;
    double dDirectSeconds = 0;
    double dReportRise = 0;
    double dDirectRise = 0;
    for (auto _ : state) {
        const QString strPath = dir.filePath(QString("report%1.xlsx").arg(++nReport));
        CReportResult result;
        const double dSeconds = Seconds(dReportRise, [&] {
            result = CReportWriter(setting, steps, property).CreateAt(strPath);
        });
        if (result.m_nCode != CReportResult::REPORT_SAVED) {
            state.SkipWithError(result.Message().toStdString().c_str());
            return;
        }
        state.SetIterationTime(dSeconds);
        dReportSeconds += dSeconds;
        nBytes = QFileInfo(strPath).size();
        QFile::remove(strPath);

        const QString strDirect = dir.filePath(QString("direct%1.xlsx").arg(nReport));
        dDirectSeconds += Seconds(dDirectRise, [&] { WriteDirectly(strDirect, dir.path(), steps); });
        QFile::remove(strDirect);
    }
    const double dRepetitions = double(state.iterations());
    state.counters["steps"] = double(steps.size());
    state.counters["file_MiB"] = double(nBytes) / kMiB;
    state.counters["report_s"] = dReportSeconds / dRepetitions;
    state.counters["direct_s"] = dDirectSeconds / dRepetitions;
    state.counters["time_ratio"] = dReportSeconds / dDirectSeconds;
    state.counters["report_rise_MiB"] = dReportRise;
    state.counters["direct_rise_MiB"] = dDirectRise;
}

BENCHMARK(BM_Report)->Arg(461)->Unit(benchmark::kSecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_Report)->Arg(46)->Unit(benchmark::kSecond)->Iterations(10)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
