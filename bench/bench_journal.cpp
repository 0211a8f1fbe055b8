// What the run journal adds to a run: a 1 000-step run of the sequencer
// against the simulator (in-process, a step's second passing in a
// millisecond), with and without its journal (every record written and
// synced to the disk before the run goes on). Arguments: the poll period in
// ms (200 is the program's) and 1 with the journal, 0 without.
#include "data/CKestrixDoc.h"
#include "run/CRunSequencer.h"
#include "records/CTestProperty.h"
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

} // namespace
