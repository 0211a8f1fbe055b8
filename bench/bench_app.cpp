// Opening the largest setting file (332 842 steps, about 172 MB) into a
// window, against loading the same file without one, in the same run:
// window_over_load is the window's time as a share of the load's. Reading
// a value from a configuration file of 50 MB.
#include "support/KeptMonitors.h"
#include "support/KeptReports.h"
#include "support/LargestSetting.h"
#include "PeakMemory.h"
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/DocumentWindows.h"
#include "app/IniFile.h"
#include "app/OpenDocument.h"
#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/JournalFolder.h"
#include "exec/RunServices.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"
#include "ui/MessageService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The folder is declared before the path because the path's initializer uses it. The file is
// deleted along with the folder when the struct is destroyed.
struct LargestFile {
    QTemporaryDir dir;
    QString strPath = dir.filePath("largest.ksx");

    LargestFile() { SaveLargestSetting(strPath); }
};

// The time covers constructing and filling the document but not destroying it, since the result is
// computed before doc goes out of scope.
double LoadSeconds(const QString& strPath, benchmark::State& state)
{
    const Clock::time_point start = Clock::now();
    CKestrixDoc doc;
    if (!doc.OpenFile(strPath, 1).Ok())
        state.SkipWithError("load failed");
    return SecondsSince(start);
}

void BM_OpenWindow(benchmark::State& state)
{
    // Static, so the large file is written once, outside the timed loop, and stays until the
    // program ends.
    static const LargestFile file;
    CMainFrame frame;
    frame.resize(1280, 960);
    frame.show();
    int nMachineType = 1;
    const int nHWVersion = 0;
    CDiduzovIntl instrument; // never searched: the windows only show the file
    LinkThread link;
    CTestProperty testProperty;
    JournalFolder journals(QDir::temp().filePath(QStringLiteral("kestrix-bench-journal")));
    KeptMonitors monitors;
    KeptReports reports;
    const RunServices run{instrument, link, testProperty, journals, monitors, reports};
    // Declared last, so it is destroyed before the frame and the services it was given.
    DocumentWindows documents(frame, nMachineType, nHWVersion, run);
    double dWindowSeconds = 0;
    double dLoadSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        OpenDocument* pDoc = documents.OpenDocumentFile(file.strPath);
        if (!pDoc) {
            state.SkipWithError("open failed");
            break;
        }
        // Shown and painted, with the list's first rows on screen.
        QCoreApplication::processEvents();
        // repaint() paints at once, where update() would only queue the painting and leave it out
        // of the time.
        pDoc->Frames().first()->findChild<QTableView*>("stepList")->viewport()->repaint();
        dWindowSeconds += SecondsSince(start);

        state.PauseTiming();
        pDoc->CloseFrames();
        // Objects waiting on deleteLater are destroyed now, so they do not burden the load timed
        // next or the following iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dLoadSeconds += LoadSeconds(file.strPath, state);
        state.ResumeTiming();
    }
    state.counters["window_ms"] = dWindowSeconds * 1000 / double(state.iterations());
    state.counters["load_ms"] = dLoadSeconds * 1000 / double(state.iterations());
    // The window's time includes loading the file, so the load is taken off first: 3 s with a
    // window against 2 s without gives 0.5.
    state.counters["window_over_load"] = (dWindowSeconds - dLoadSeconds) / dLoadSeconds;
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The program writes a few hundred bytes; someone else wrote 50 MB.
void BM_ReadHugeConfiguration(benchmark::State& state)
{
    QTemporaryDir home;
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // Set before the paths below are asked for, so that the file lands in the temporary folder and
    // not among the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QDir().mkpath(IniFolderPath());
    QFile file(IniFilePath());
    file.open(QIODevice::WriteOnly);
    file.write("[INI_SECTION_MACHINE_TYPE]\nINI_KEY_MACHINE_TYPE=17\n");
    // The filler line is 9 bytes, so 5 555 555 copies make 49 999 995 bytes, all after the value
    // that is read.
    file.write(QByteArray("; filler\n").repeated(50'000'000 / 9));
    file.close();
    double dRiseMB = 0;
    for (auto _ : state) {
        // Made anew in each iteration, which resets the high-water mark; the counter keeps the
        // largest rise.
        const PeakMemory peak;
        if (IniReadMachineType() != 17)
            state.SkipWithError("the value was not read");
        dRiseMB = std::max(dRiseMB, peak.RiseMB());
    }
    state.counters["peak_rise_MB"] = dRiseMB;
    state.counters["file_MB"] = double(file.size()) / 1e6;
    qputenv("XDG_CONFIG_HOME", savedConfigHome);
}
BENCHMARK(BM_ReadHugeConfiguration)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so the default must be set before
    // it. A value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No message is expected, so one ends the program with status 1. The return is not reached; it
    // gives the lambda its result type.
    MessageService::SetResponder([](const QString& strText, MessageService::Buttons) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(strText));
        std::exit(1);
        return MessageService::AnswerOk;
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
