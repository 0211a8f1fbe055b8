// What the run journal adds to a run: a 1 000-step run of the sequencer
// against the simulator (in-process, a step's second passing in a
// millisecond), with and without its journal (every record written and
// synced to the disk before the run goes on). Arguments: the poll period in
// ms (200 is the program's) and 1 with the journal, 0 without. Then what
// the chain adds to each record: a step's record appended and synced to a
// journal with its link (the SHA-256 of the record before) and without.
#include "data/CKestrixDoc.h"
#include "run/CRunSequencer.h"
#include "records/CTestProperty.h"
#include "records/JournalChain.h"
#include "records/JournalLine.h"
#include "records/JournalWriter.h"
#include "records/RunRecord.h"
#include "run/RunOperator.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"
#include "sim/SimPtyServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class YesOperator : public RunOperator
{
public:
    bool Confirm(const QString&) override { return true; }
    void Tell(const QString&) override {}
};

// 250 voltages x "+/-" x 2 angles: 1 000 steps of one second.
CKestrixDoc ThousandSteps()
{
    CKestrixDoc doc;
    doc.OnNewDocument(1, 0);
    CSettingData& setting = doc.m_Setting;
    setting.m_lTestTime = 1;
    setting.m_valVolt = {CSettingData::VALUE_SWEEP, 200, 200, 2690, 10, {}, {}};
    setting.m_ulPola = 3;
    CSettingData::OUTPUT_PORT& port = setting.m_outOutput.m_aopOutputPort[0];
    port.m_nSync = 1;
    port.m_valAngle = {CSettingData::VALUE_SWEEP, 0, 0, 90, 90, {}, {}};
    doc.MakeExecList();
    return doc;
}

void BM_ThousandStepRun(benchmark::State& state)
{
    const int nPollMs = int(state.range(0));
    const bool bJournal = state.range(1) != 0;
    SimPtyServer::Options options;
    options.instrument.model = 1;
    options.instrument.timeScale = 1000;
    SimPtyServer server(options);
    if (!server.start()) {
        state.SkipWithError("no simulator");
        return;
    }
    qputenv("KESTRIX_PORTS", server.devicePath().toLocal8Bit());
    CDiduzovIntl cntl;
    LinkThread link;
    link.Run([&cntl] { return cntl.SearchInstrument(); });
    QTemporaryDir folder; // on the disk the data folder is on, not in memory
    YesOperator user;
    CTestProperty header;
    for (auto _ : state) {
        CKestrixDoc doc = ThousandSteps();
        RunRecord record(doc, header);
        if (bJournal)
            record.StartJournal(folder.path());
        CRunSequencer sequencer(doc, record, cntl, link, user, {nPollMs, nPollMs, 500});
        QEventLoop loop;
        QObject::connect(&sequencer, &CRunSequencer::RunEnded, &loop, &QEventLoop::quit);
        sequencer.Open();
        sequencer.OnStart();
        loop.exec();
        record.End(QStringLiteral("closed"));
        if (doc.m_listExecData.back().m_nResult != 2)
            state.SkipWithError("the run did not complete");
    }
    link.Run([&cntl] {
        cntl.Close();
        return true;
    });
}
BENCHMARK(BM_ThousandStepRun)
    ->ArgsProduct({{200, 20}, {0, 1}})
    ->ArgNames({"poll_ms", "journal"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// Arguments: 1 chained, 0 not.
void BM_JournalRecord(benchmark::State& state)
{
    const bool bChained = state.range(0) != 0;
    QTemporaryDir folder;
    QString strError;
    const QJsonObject start{{"event", "run-started"}, {"steps", 1000}};
    const QString strPath = JournalWriter::Create(folder.path(), QDateTime::currentDateTime(), {start}, strError)->FilePath();
    const std::unique_ptr<JournalWriter> pJournal =
        JournalWriter::OpenToEnd(strPath, bChained ? QByteArray(64, 'a') : QByteArray(), strError);
    int nStep = 0;
    for (auto _ : state) {
        pJournal->Append({{"event", "step-ended"}, {"step", ++nStep}, {"result", "PASS"}});
    }
}
BENCHMARK(BM_JournalRecord)->ArgName("chained")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The chain's own work on a record, without the disk: its line with the
// link, and the hash the next record links to. Arguments: 1 chained, 0 not.
void BM_RecordLine(benchmark::State& state)
{
    const bool bChained = state.range(0) != 0;
    const QJsonObject record{{"event", "step-ended"}, {"step", 500}, {"result", "PASS"},
                             {"time", "2026-12-16T03:00:00.000Z"}};
    QByteArray link(64, 'a');
    for (auto _ : state) {
        const QByteArray line = JournalLine::Encode(record, bChained ? QByteArrayView(link) : QByteArrayView());
        if (bChained)
            link = JournalChain::Hash(JournalLine::JsonOf(line.chopped(1)));
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_RecordLine)->ArgName("chained")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
