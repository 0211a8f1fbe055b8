// Expanding, saving and loading the largest setting the edit pages allow:
// 461 voltages (200 to 4800 V by 10) x "+/-" x 361 angles (0 to 360 by 1),
// 332 842 steps in a file of about 172 MB under the temporary folder; and
// refusing hostile files that claim far more than they hold.
#include "support/LargestSetting.h"
#include "PeakMemory.h"
#include "data/CKestrixDoc.h"
#include "data/CKsxWriter.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
    CKestrixDoc doc = LargestDocument();
    const QString strPath = TheLargestFile().dir.filePath("saved.ksx");
    for (auto _ : state) {
        if (!doc.SaveFile(strPath).Ok())
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(strPath).size());
    QFile::remove(strPath);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double LoadSeconds(const QString& strPath, benchmark::State& state)
{
    const Clock::time_point start = Clock::now();
    CKestrixDoc doc;
    if (!doc.OpenFile(strPath, 1).Ok())
        state.SkipWithError("load failed");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Loading, and reading the same bytes raw in the same run, the file in the
// page cache: raw_ratio is the loading speed as a share of the raw reading
// speed once the process has its memory (the first loads are left out).
void BM_Load(benchmark::State& state)
{
    const LargestFile& file = TheLargestFile();
    LoadSeconds(file.strPath, state);
    LoadSeconds(file.strPath, state);
    double dLoadSeconds = 0;
    double dRawSeconds = 0;
    for (auto _ : state) {
        const double dSeconds = LoadSeconds(file.strPath, state);
        state.SetIterationTime(dSeconds);
        dLoadSeconds += dSeconds;
        dRawSeconds += RawReadSeconds(file.strPath);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * file.nSize);
    state.counters["raw_MB/s"] = double(file.nSize) * double(state.iterations()) / dRawSeconds / 1e6;
    state.counters["raw_ratio"] = dRawSeconds / dLoadSeconds;
    state.counters["file_MB"] = double(file.nSize) / 1e6;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// The seconds a fresh process of this program took for --load-once or --read-once.
double FreshProcessSeconds(const char* szWhat, const QString& strPath, benchmark::State& state)
{
    QProcess process;
    process.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), {QLatin1String(szWhat), strPath});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        state.SkipWithError("the fresh process failed");
        return 1;
    }
    return process.readAllStandardOutput().trimmed().toDouble();
}

// What every user meets: the first load of a process, which also waits for
// the system to hand out fresh memory for the steps, against a raw read in a
// fresh process of its own (the file in the page cache). Medians of the runs.
void BM_FirstLoadInAFreshProcess(benchmark::State& state)
{
    const LargestFile& file = TheLargestFile();
    std::vector<double> loads;
    std::vector<double> raws;
    for (auto _ : state) {
        raws.push_back(FreshProcessSeconds("--read-once", file.strPath, state));
        loads.push_back(FreshProcessSeconds("--load-once", file.strPath, state));
        state.SetIterationTime(loads.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["first_load_s"] = median(loads);
    state.counters["raw_s"] = median(raws);
    state.counters["first_load_ratio"] = median(raws) / median(loads);
}
BENCHMARK(BM_FirstLoadInAFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// Resident bytes per step of an expanded and of a loaded list, beside the
// floor: the size of one step record.
void BM_MemoryPerStep(benchmark::State& state)
{
    const LargestFile& file = TheLargestFile();
    const CSettingData setting = LargestSetting();
    for (auto _ : state) {
        const PeakMemory expanded;
        CExecList list;
        setting.MakeExecList(list);
        state.counters["expanded_B/step"] = double(expanded.HeldBytes()) / double(list.size());

        const PeakMemory loaded;
        CKestrixDoc doc;
        doc.OpenFile(file.strPath, 1);
        state.counters["loaded_B/step"] = double(loaded.HeldBytes()) / double(doc.m_listExecData.size());
    }
    state.counters["floor_B/step"] = double(sizeof(CExecData));
}
BENCHMARK(BM_MemoryPerStep)->Unit(benchmark::kMillisecond)->Iterations(1);

QByteArray Int(int32_t nValue)
{
    const uint32_t u = uint32_t(nValue);
    const char bytes[] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    return QByteArray(bytes, 4);
}

// A new document's file up to its step count, which claims nCount steps.
QByteArray UpToStepCount(int32_t nCount)
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CKsxWriter writer(buffer);
    doc.Store(writer);
    writer.Flush();
    const QString strLabel = QStringLiteral("ExecDataCount");
    const QByteArray label(reinterpret_cast<const char*>(strLabel.utf16()), strLabel.size() * 2);
    return buffer.data().left(buffer.data().indexOf(label) + label.size()) + Int(nCount);
}

// Sparse files that claim more than any memory: time to refusal and the
// memory it took. Argument 0: a billion steps in 100 GiB; 1: a first text
// of 2 GiB.
void BM_RefuseHostileFile(benchmark::State& state)
{
    constexpr qint64 kGiB = 1024LL * 1024 * 1024;
    QTemporaryDir dir;
    QFile file(dir.filePath("hostile.ksx"));
    file.open(QIODevice::WriteOnly);
    const bool bSteps = state.range(0) == 0;
    file.write(bSteps ? UpToStepCount(1'000'000'000) : QByteArray("\xFF\xFF\xFF\xF0\xFF\xFF\x7F", 7));
    if (!file.resize(bSteps ? 100 * kGiB : 2 * kGiB)) {
        state.SkipWithError("no sparse file of that size here");
        return;
    }
    file.close();
    double dRiseMB = 0;
    for (auto _ : state) {
        const PeakMemory peak;
        CKestrixDoc doc;
        if (doc.OpenFile(file.fileName(), 1).Ok())
            state.SkipWithError("a hostile file opened");
        dRiseMB = std::max(dRiseMB, peak.RiseMB());
    }
    state.counters["peak_rise_MB"] = dRiseMB;
    state.counters["file_GB"] = double(file.size()) / 1e9;
}
BENCHMARK(BM_RefuseHostileFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

// --load-once PATH and --read-once PATH: one load or one raw read, its seconds
// on standard output; otherwise the benchmarks.
int main(int argc, char** argv)
{
    if (argc == 3 && (std::strcmp(argv[1], "--load-once") == 0 || std::strcmp(argv[1], "--read-once") == 0)) {
        const QString strPath = QString::fromLocal8Bit(argv[2]);
        double dSeconds = 0;
        if (std::strcmp(argv[1], "--read-once") == 0) {
            dSeconds = RawReadSeconds(strPath);
        } else {
            const Clock::time_point start = Clock::now();
            CKestrixDoc doc;
            if (!doc.OpenFile(strPath, 1).Ok())
                return 1;
            dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        std::printf("%.6f\n", dSeconds);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
