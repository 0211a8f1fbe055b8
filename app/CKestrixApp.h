#pragma once

#include "app/InstanceLock.h"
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

// The application: finds the instrument while it is built, decides the
// machine type of the run, shows the main window and owns what the windows
// share (the instrument link, the machine type, the report header and the
// run journals). A run under way is stopped, and its journal ended, when the
// program goes away: its window closed, SIGTERM or SIGINT, or its display lost.
class CKestrixApp : public QObject
{
    Q_OBJECT

public:
    static constexpr char kInstanceLockName[] = "KESTRIX_Instance";

    // Searches the serial ports for the instrument, showing that it does so.
    CKestrixApp();
    // Closes the instrument's port once every exchange still queued is done.
    ~CKestrixApp() override;

    // Start-up; false ends the program. files: the command line's file
    // arguments; the first is opened, else a new document is made.
    bool InitInstance(const QStringList& files);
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
    const RunServices m_run{m_Cntl, m_Link, m_TestProperty, m_Journals};

private:
    bool AcquireInstanceLock();
    // Searches the ports while a splash says so; the windows keep painting.
    bool SearchWithSplash();
    // False when the user chose to exit.
    bool DecideMachineType();
    bool SelectModelWithoutInstrument();
    // The instrument's machine type; none when it did not answer.
    std::optional<int> QueryMachineType();
    void CreateMainFrame();

    InstanceLock m_instanceLock{QLatin1String(kInstanceLockName)};
    TerminationSignals m_termination;
    // The documents outlive the main frame, whose windows show them.
    std::unique_ptr<DocumentWindows> m_pDocuments;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};
