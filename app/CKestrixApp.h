#pragma once

#include "app/InstanceLock.h"
#include "app/MonitorSettings.h"
#include "app/ReportSettings.h"
#include "app/TerminationSignals.h"
#include "records/CTestProperty.h"
#include "records/JournalFolder.h"
#include "exec/RunServices.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

class CMainFrame;
class DocumentWindows;
class QSplashScreen;

// The application: starts looking for the instrument while it is built,
// decides the machine type of the run once the search has ended, shows the
// main window and owns what the windows share (the instrument link, the
// machine type, the report header and the run journals). Nothing waits for
// the search: the event loop runs meanwhile, so a quit asked at any time
// ends the program. A run under way is stopped, and its journal ended, when
// the program goes away: its window closed, SIGTERM, SIGINT or SIGHUP, or
// its display lost.
class CKestrixApp : public QObject
{
    Q_OBJECT

public:
    static constexpr char kInstanceLockName[] = "KESTRIX_Instance";

    // Starts searching the serial ports for the instrument, showing that it does so.
    CKestrixApp();
    // Closes the instrument's port once every exchange still queued is done.
    ~CKestrixApp() override;

    // Start-up; false ends the program at once (another copy runs). The rest
    // follows the search and ends with Started. files: the command line's
    // file arguments; the first is opened, else a new document is made.
    bool InitInstance(const QStringList& files);
    // The exit status of a quit asked for by a signal, if one was.
    std::optional<int> QuitStatus() const { return m_nQuitStatus; }
    // Shutdown: closes the instrument's port and lets another copy start.
    void ExitInstance();

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    DocumentWindows* Documents() const { return m_pDocuments.get(); }

    void OnAppAbout();
    void OnConnect();
    void OnReportHeader();
    // Stops every run under way, then ends the program.
    void OnTerminationSignal(int nSignal);

    // The instrument, reached only through jobs on m_Link.
    CDiduzovIntl m_Cntl;
    LinkThread m_Link;
    int m_nMachineType = -1;
    int m_nHWVersion = 0;
    CTestProperty m_TestProperty; // the report's header texts, kept from one start to the next
    JournalFolder m_Journals;
    MonitorSettings m_Monitors;
    ReportSettings m_Reports;
    const RunServices m_run{m_Cntl, m_Link, m_TestProperty, m_Journals, m_Monitors, m_Reports};

signals:
    // Start-up has ended; false when the program ends (the user chose to exit).
    void Started(bool bGoesOn);

private:
    enum class Decision { Go, Exit, SearchAgain };

    bool AcquireInstanceLock();
    // Searches the ports while a splash says so; bRetry for the model-select dialog's Retry.
    void SearchWithSplash(bool bRetry);
    void OnSearched(const CDiduzovIntl::Found& found, bool bRetry);
    // Once the search and InitInstance have both ended.
    void FinishStart();
    Decision DecideMachineType(const CDiduzovIntl::Found& found, bool bRetry);
    Decision SelectModelWithoutInstrument();
    void CreateMainFrame();

    InstanceLock m_instanceLock{QLatin1String(kInstanceLockName)};
    TerminationSignals m_termination;
    std::unique_ptr<QSplashScreen> m_pSplash;
    std::optional<CDiduzovIntl::Found> m_found; // the last search's, once it has ended
    bool m_bSearchRetried = false;
    std::optional<QStringList> m_files; // InitInstance's, once it has been called
    std::optional<int> m_nQuitStatus;
    // The documents outlive the main frame, whose windows show them.
    std::unique_ptr<DocumentWindows> m_pDocuments;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};
