// Expanding, saving and loading the largest setting the edit pages allow:
// 461 voltages (200 to 4800 V by 10) x "+/-" x 361 angles (0 to 360 by 1),
// 332 842 steps in a file of about 172 MB under the temporary folder.
#include "data/CKestrixDoc.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;

CSettingData LargestSetting()
{
    CSettingData setting;
    setting.m_ulMachineType = 1;
    setting.m_valVolt.m_nValueType = CSettingData::VALUE_SWEEP;
    setting.m_valVolt.m_lStart = 200;
    setting.m_valVolt.m_lEnd = 4800;
    setting.m_valVolt.m_lStep = 10;
    setting.m_ulPola = 3;
    CSettingData::OUTPUT_PORT& port = setting.m_outOutput.m_aopOutputPort[0];
    port.m_nSync = 1;
    port.m_valAngle.m_nValueType = CSettingData::VALUE_SWEEP;
    port.m_valAngle.m_lStart = 0;
    port.m_valAngle.m_lEnd = 360;
    port.m_valAngle.m_lStep = 1;
    return setting;
}

CKestrixDoc LargestDocument()
{
    CKestrixDoc doc;
    doc.m_Setting = LargestSetting();
    doc.MakeExecList();
    return doc;
}

// The largest file, written once and removed with its folder at exit.
struct LargestFile {
    QTemporaryDir dir;
    QString strPath = dir.filePath("largest.ksx");
    qint64 nSize = 0;

    LargestFile()
    {
        LargestDocument().SaveFile(strPath);
        nSize = QFile(strPath).size();
    }
};

const LargestFile& TheLargestFile()
{
    static const LargestFile file;
    return file;
}

// Reads the file's bytes without looking at them, in large blocks.
double RawReadSeconds(const QString& strPath)
{
    const Clock::time_point start = Clock::now();
    QFile file(strPath);
    file.open(QIODevice::ReadOnly);
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    while (file.read(block.data(), block.size()) > 0) {
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

void BM_MakeExecList(benchmark::State& state)
{
    const CSettingData setting = LargestSetting();
    CExecList list;
    for (auto _ : state) {
        setting.MakeExecList(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(list.size() * sizeof(CExecData)));
    state.counters["steps"] = double(list.size());
}
BENCHMARK(BM_MakeExecList)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    const CKestrixDoc doc = LargestDocument();
    const QString strPath = TheLargestFile().dir.filePath("saved.ksx");
    for (auto _ : state) {
        if (!doc.SaveFile(strPath).Ok())
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(strPath).size());
    QFile::remove(strPath);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Loading, and reading the same bytes raw in the same run: raw_ratio is the
// loading speed as a share of the raw reading speed.
void BM_Load(benchmark::State& state)
{
    const LargestFile& file = TheLargestFile();
    double dLoadSeconds = 0;
    double dRawSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        CKestrixDoc doc;
        if (!doc.OpenFile(file.strPath, 1).Ok())
            state.SkipWithError("load failed");
        dLoadSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        dRawSeconds += RawReadSeconds(file.strPath);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.nSize);
    state.counters["raw_MB/s"] = double(file.nSize) * double(state.iterations()) / dRawSeconds / 1e6;
    state.counters["raw_ratio"] = dRawSeconds / dLoadSeconds;
    state.counters["file_MB"] = double(file.nSize) / 1e6;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Heap bytes per step of an expanded and of a loaded list.
void BM_MemoryPerStep(benchmark::State& state)
{
    const LargestFile& file = TheLargestFile();
    const CSettingData setting = LargestSetting();
    for (auto _ : state) {
        const size_t nBefore = HeapInUse();
        CExecList list;
        setting.MakeExecList(list);
        state.counters["expanded_B/step"] = double(HeapInUse() - nBefore) / double(list.size());

        const size_t nBeforeLoad = HeapInUse();
        CKestrixDoc doc;
        doc.OpenFile(file.strPath, 1);
        state.counters["loaded_B/step"] = double(HeapInUse() - nBeforeLoad) / double(doc.m_listExecData.size());
    }
}
BENCHMARK(BM_MemoryPerStep)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
