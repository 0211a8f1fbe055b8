// How long the window's event loop stalls while the program talks to the
// instrument: max_pause_ms is the longest stretch in which a 1 ms timer
// could not run. A window that waited on the link would show about 500 ms,
// the wait for one byte of a silent instrument.
#include "EventLoopPause.h"
#include "app/CRemoteDlg.h"
#include "data/CKestrixDoc.h"
#include "exec/CExecDlg.h"
#include "records/CTestProperty.h"
#include "records/JournalFolder.h"
#include "exec/RunServices.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"
#include "sim/SimPtyServer.h"
#include "ui/MessageService.h"

#include "support/KeptMonitors.h"
#include "support/KeptReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

namespace {

constexpr int kWatchMs = 4000;

// A simulated instrument on the port list, found by the program's link.
class Instrument
{
public:
    explicit Instrument(bool bBaudPacing = false, double dTimeScale = 1.0)
    {
        SimPtyServer::Options options;
        options.baudPacing = bBaudPacing;
        options.instrument.timeScale = dTimeScale;
        m_pServer = std::make_unique<SimPtyServer>(options);
        m_bFound = m_pServer->start();
        qputenv("KESTRIX_PORTS", m_pServer->devicePath().toLocal8Bit());
        m_bFound = m_bFound && m_link.Run([this] { return m_cntl.SearchInstrument(); });
    }
    ~Instrument()
    {
        m_link.Run([this] {
            m_cntl.Close();
            return true;
        });
    }

    bool Found() const { return m_bFound; }
    void FallSilent()
    {
        m_pServer->withInstrument([](SimInstrument& sim) { sim.setFault(SimInstrument::Fault::Silence); });
    }

    CDiduzovIntl m_cntl;
    LinkThread m_link;
    CTestProperty m_property;
    QTemporaryDir m_journalDir;
    JournalFolder m_journals{m_journalDir.filePath(QStringLiteral("journal"))};
    KeptMonitors m_monitors;
    KeptReports m_reports;
    RunServices m_services{m_cntl, m_link, m_property, m_journals, m_monitors, m_reports};

private:
    std::unique_ptr<SimPtyServer> m_pServer;
    bool m_bFound = false;
};

// Four steps of the given test time.
void FourSteps(CKestrixDoc& doc, int32_t lTestTime)
{
    doc.OnNewDocument(17, 0);
    doc.m_Setting.m_lTestTime = lTestTime;
    doc.m_Setting.m_valVolt = {CSettingData::VALUE_SWEEP, 500, 500, 530, 10, {}, {}};
    doc.MakeExecList();
}

// "Information" open on an instrument that answered once and then fell
// silent: every check waits out the query, then a search of the silent port.
void BM_ConnectionCheckOfASilentPort(benchmark::State& state)
{
    Instrument instrument;
    if (!instrument.Found()) {
        state.SkipWithError("no simulator");
        return;
    }
    instrument.FallSilent();
    int nMachineType = 17;
    qint64 nLongest = 0;
    for (auto _ : state) {
        CRemoteDlg dialog(instrument.m_cntl, instrument.m_link, nMachineType);
        dialog.show();
        nLongest = std::max(nLongest, LongestEventLoopPauseMs(kWatchMs));
    }
    state.counters["max_pause_ms"] = double(nLongest);
}
BENCHMARK(BM_ConnectionCheckOfASilentPort)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The execution dialog's idle poll on an instrument that fell silent.
void BM_ExecPollOfASilentPort(benchmark::State& state)
{
    Instrument instrument;
    if (!instrument.Found()) {
        state.SkipWithError("no simulator");
        return;
    }
    instrument.FallSilent();
    CKestrixDoc doc;
    FourSteps(doc, 60);
    qint64 nLongest = 0;
    for (auto _ : state) {
        CExecDlg dialog(doc, instrument.m_services);
        dialog.show();
        nLongest = std::max(nLongest, LongestEventLoopPauseMs(kWatchMs));
    }
    state.counters["max_pause_ms"] = double(nLongest);
}
BENCHMARK(BM_ExecPollOfASilentPort)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The longest pause of the window's event loop over a run of four 1 s
// steps through the execution dialog; -1 when the run did not complete.
qint64 LongestPauseOfARun(Instrument& instrument)
{
    CKestrixDoc doc;
    FourSteps(doc, 1);
    qint64 nLongest = 0;
    bool bCompleted = false;
    MessageService::SetResponder([&bCompleted](const QString& strText, MessageService::Buttons) {
        bCompleted = bCompleted || strText == CRunSequencer::kCompleted;
        return MessageService::AnswerOk;
    });
    {
        CExecDlg dialog(doc, instrument.m_services);
        dialog.show();
        dialog.findChild<QPushButton*>("startButton")->click();
        QElapsedTimer clock;
        clock.start();
        while (!bCompleted && clock.elapsed() < 20000)
            nLongest = std::max(nLongest, LongestEventLoopPauseMs(500));
    }
    MessageService::SetResponder({});
    return bCompleted ? nLongest : -1;
}

void ReportPause(benchmark::State& state, qint64 nLongest)
{
    if (nLongest < 0)
        state.SkipWithError("the run did not complete");
    state.counters["max_pause_ms"] = double(nLongest);
}

// A run every byte of which goes at its 9600-baud line time.
void BM_ExecRunAtLineSpeed(benchmark::State& state)
{
    Instrument instrument(true);
    if (!instrument.Found()) {
        state.SkipWithError("no simulator");
        return;
    }
    qint64 nLongest = 0;
    for (auto _ : state)
        nLongest = LongestPauseOfARun(instrument);
    ReportPause(state, nLongest);
}
BENCHMARK(BM_ExecRunAtLineSpeed)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The same run with three monitors of the EUT checking five times a second:
// a connection that fails, a program that fails, and a console that floods
// matching lines.
void BM_ExecRunWithThreeMonitors(benchmark::State& state)
{
    Instrument instrument(true);
    const int fdConsole = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (!instrument.Found() || fdConsole < 0 || ::grantpt(fdConsole) != 0 || ::unlockpt(fdConsole) != 0) {
        state.SkipWithError("no simulator or no pseudo-terminal");
        return;
    }
    QTimer flood;
    QObject::connect(&flood, &QTimer::timeout, [fdConsole] {
        static const char kLine[] = "ERROR watchdog reset\n";
        [[maybe_unused]] const ssize_t nWritten = ::write(fdConsole, kLine, sizeof kLine - 1);
    });
    flood.start(5);
    QString strError;
    for (const QString& strSetup : {QStringLiteral("tcp:127.0.0.1:9"), QStringLiteral("cmd:false"),
                                   QStringLiteral("serial:%1:115200:ERROR").arg(QString::fromLocal8Bit(::ptsname(fdConsole)))}) {
        std::optional<MonitorSetup> setup = MonitorSetup::Parse(strSetup, strError);
        setup->nIntervalMs = 200;
        instrument.m_monitors.setups.push_back(*setup);
    }
    qint64 nLongest = 0;
    for (auto _ : state)
        nLongest = LongestPauseOfARun(instrument);
    flood.stop();
    ::close(fdConsole);
    ReportPause(state, nLongest);
}
BENCHMARK(BM_ExecRunWithThreeMonitors)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
