// How long reading run journals takes, as `kestrix-cli journal list` reads
// them: a folder of 5 000 ordinary journals (a run of eight steps each,
// judged and ended), and damaged journals, which must be dismissed in a time
// set by their valid part: 1 GiB without a line feed (of zeros, or starting
// as a record does), and a whole journal followed by a 10 GiB sparse tail.
// Peak memory is given beside, and the floor: the list's time over
// sha256sum's of the same files, the median of the pairs.
#include "PeakMemory.h"
#include "WholeProcess.h"
#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/JournalFolder.h"
#include "records/JournalReader.h"
#include "records/RunRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// The bytes of an ordinary journal: eight steps run, one judged FAIL, ended.
QByteArray OrdinaryJournal(const QTemporaryDir& dir)
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 570, 10, {}, {}};
    doc.SaveFile(dir.filePath("setting.ksx"));
    doc.MakeExecList();
    CTestProperty header;
    header.m_strCompany = QStringLiteral("Orvantec Lab");
    RunRecord record(doc, header);
    record.StartJournal(dir.filePath("one"));
    for (int i = 0; i < 8; ++i) {
        record.StepStarted(i);
        record.StepEnded(i);
    }
    record.TestEnded(7, RunRecord::TestEnd::Completed);
    record.Judge(3, RESULT_FAIL, QStringLiteral("flicker"), {}, {QStringLiteral("Bob Jones"), QStringLiteral("flicker seen")});
    record.End(QStringLiteral("closed"));
    QFile file(QDir(dir.filePath("one")).filePath(QDir(dir.filePath("one")).entryList(QDir::Files).value(0)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& strPath, const QByteArray& bytes, qint64 nTail = 0)
{
    QFile file(strPath);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.resize(bytes.size() + nTail); // a sparse tail of zeros
}

void BM_ListOrdinaryJournals(benchmark::State& state)
{
    QTemporaryDir dir; // on the disk the data folder is on
    const QByteArray journal = OrdinaryJournal(dir);
    const QString strFolder = dir.filePath("journal");
    QDir().mkpath(strFolder);
    const int nJournals = int(state.range(0));
    for (int n = 0; n < nJournals; ++n)
        Write(QStringLiteral("%1/run-2026-01-01-000000.000Z-%2.journal").arg(strFolder).arg(n, 5, 10, QChar('0')),
              journal);
    QStringList paths;
    for (const QString& strName : QDir(strFolder).entryList(QDir::Files))
        paths << QDir(strFolder).filePath(strName);
    const PeakMemory memory;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::vector<KeptRun> runs = JournalFolder(strFolder).Runs();
        const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (runs.size() != size_t(nJournals) || runs.back().Outcome() != QLatin1String("completed"))
            state.SkipWithError("the journals did not read back");
        state.PauseTiming();
        ratios.push_back(dSeconds / WholeProcess::Seconds(QStringLiteral("sha256sum"), paths));
        state.ResumeTiming();
    }
    state.counters["journal_bytes"] = double(journal.size());
    state.counters["peak_MB"] = memory.RiseMB();
    state.counters["sha256sum_ratio"] = WholeProcess::Median(ratios);
}
BENCHMARK(BM_ListOrdinaryJournals)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): what comes before the tail: 0 nothing, 1 a whole journal, 2 the
// start of a record; range(1): the tail of zeros in GiB.
void BM_DismissDamagedJournal(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray journal = state.range(0) == 1 ? OrdinaryJournal(dir)
                               : state.range(0) == 2 ? QByteArray(R"({"event":)")
                                                     : QByteArray();
    const QString strPath = dir.filePath("damaged.journal");
    Write(strPath, journal, state.range(1) << 30);
    const PeakMemory memory;
    for (auto _ : state) {
        const KeptRun run = JournalReader::ReadSummary(strPath);
        if (run.m_nSkipped != 1 || run.StepsDone() != (state.range(0) == 1 ? 8 : 0))
            state.SkipWithError("the damaged journal was not read as it should be");
    }
    state.counters["peak_MB"] = memory.RiseMB();
}
BENCHMARK(BM_DismissDamagedJournal)
    ->Args({0, 1})
    ->Args({2, 1})
    ->Args({1, 10})
    ->ArgNames({"before", "tail_GiB"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
