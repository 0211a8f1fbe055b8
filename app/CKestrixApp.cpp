/*
 * Runs start-up as two halves that may end in either order: the constructor posts the port search
 * to the link, and InitInstance takes the lock, builds the frame and stores the file arguments.
 * Whichever half comes last leads to FinishStart, which decides the machine type, shows the frame,
 * opens a document and emits Started. m_found and m_files mark the halves as done, and
 * m_nQuitStatus, set by a signal, cuts the rest short. A Retry goes back to the search and reaches
 * FinishStart again through OnSearched.
 */
#include "app/CKestrixApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CRemoteDlg.h"
#include "app/CReportHeaderDlg.h"
#include "setup/CEquipmentDlg.h"
#include "setup/CPeopleDlg.h"
#include "app/DataFolders.h"
#include "app/ReportHeaderSettings.h"
#include "app/CTypeSelectDlg.h"
#include "app/DocumentWindows.h"
#include "app/CommandIds.h"
#include "app/IniFile.h"
#include "run/RunGuard.h"
#include "ui/AltKeyFilter.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QApplication>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QSplashScreen>

namespace {

QPixmap SplashPixmap()
{
    QPixmap pixmap(420, 200);
    QPainter painter(&pixmap);
    QLinearGradient background(0, 0, 0, pixmap.height());
    background.setColorAt(0, QColor(0x2b, 0x4f, 0x8c));
    background.setColorAt(1, QColor(0x14, 0x2a, 0x52));
    painter.fillRect(pixmap.rect(), background);
    painter.drawPixmap(24, 36, QIcon(QStringLiteral(":/icons/kestrix.svg")).pixmap(80, 80));
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(24);
    title.setBold(true);
    painter.setFont(title);
    // The text column starts at 124: the icon's 24 + 80, and a gap of 20.
    painter.drawText(QRect(124, 40, 280, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KESTRIX"));
    QFont subtitle = painter.font();
    subtitle.setPointSize(10);
    subtitle.setBold(false);
    painter.setFont(subtitle);
    painter.drawText(QRect(124, 80, 280, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Fast transient / burst immunity"));
    return pixmap;
}

} // namespace

CKestrixApp::CKestrixApp()
    : m_TestProperty(ReportHeaderSettings::Load())
    , m_Journals(DataFolders::RunJournals())
{
    connect(&m_termination, &TerminationSignals::Received, this, &CKestrixApp::OnTerminationSignal);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [] { RunGuard::StopAll(QStringLiteral("program closed")); });
    SearchWithSplash(false);
}

CKestrixApp::~CKestrixApp()
{
    // m_Link is declared after m_Cntl and so is destroyed first, while the object this job refers
    // to still exists.
    m_Link.Post([&cntl = m_Cntl] { cntl.Close(); });
}

// A search takes up to 0.6 s per port; the splash says why nothing else shows yet.
void CKestrixApp::SearchWithSplash(bool bRetry)
{
    // On a Retry this runs inside DecideMachineType, whose found refers to m_found, so nothing on
    // the way back to FinishStart may read it.
    m_found.reset();
    m_pSplash = std::make_unique<QSplashScreen>(SplashPixmap());
    m_pSplash->setObjectName(QStringLiteral("searchSplash"));
    m_pSplash->show();
    m_pSplash->showMessage(tr("Searching for the KESTRIX..."), Qt::AlignBottom | Qt::AlignHCenter,
                           QColor(0xff, 0xe6, 0x6b));
    m_Link.Post(
        this,
        [&cntl = m_Cntl, bRetry] {
            CDiduzovIntl::Found found = cntl.FindInstrument();
            // A Retry asks the model whatever the firmware.
            int nMachineType = 0;
            // Only an empty type is asked for: a type of 0 that the search did report counts as an
            // answer and is kept.
            if (bRetry && found.bFound && !found.nMachineType && cntl.QueryMachineType(&nMachineType))
                found.nMachineType = nMachineType;
            return found;
        },
        [this, bRetry](const CDiduzovIntl::Found& found) { OnSearched(found, bRetry); });
}

void CKestrixApp::OnSearched(const CDiduzovIntl::Found& found, bool bRetry)
{
    m_pSplash.reset();
    m_found = found;
    m_bSearchRetried = bRetry;
    if (m_files)
        FinishStart();
}

bool CKestrixApp::InitInstance(const QStringList& files)
{
    m_nMachineType = 0;
    m_nHWVersion = 0;
    if (!AcquireInstanceLock()) {
        MessageService::Show(tr("The application has already been activated."));
        return false;
    }
    AltKeyFilter::Install();
    CreateMainFrame();
    // Even an empty list sets m_files, which tells OnSearched that the frame exists.
    m_files = files;
    // If the search ended first, OnSearched did not go on by itself. The call is queued so that
    // InitInstance returns before any start-up dialog opens.
    if (m_found)
        QMetaObject::invokeMethod(this, &CKestrixApp::FinishStart, Qt::QueuedConnection);
    return true;
}

void CKestrixApp::FinishStart()
{
    if (m_nQuitStatus)
        return;
    switch (DecideMachineType(*m_found, m_bSearchRetried)) {
    case Decision::SearchAgain:
        // Started has to wait: OnSearched calls this method again when the new search ends.
        return;
    case Decision::Exit:
        m_pMainWnd.reset();
        m_pDocuments.reset();
        emit Started(false);
        return;
    case Decision::Go:
        break;
    }
    // The dialogs above run events, so a signal may have arrived since the first check.
    if (m_nQuitStatus)
        return;
    m_pMainWnd->showMaximized();
    // A null document or a failed open makes Started false here as well, with the frame already
    // shown.
    const bool bOpened = m_files->isEmpty() ? m_pDocuments->OnFileNew() != nullptr
                                            : m_pDocuments->OpenFile(m_files->first());
    emit Started(bOpened);
}

void CKestrixApp::ExitInstance()
{
    m_Link.Post([&cntl = m_Cntl] { cntl.Close(); });
    m_instanceLock.Unlock();
}

// A lock held by a running copy of this user refuses the start.
bool CKestrixApp::AcquireInstanceLock()
{
    return m_instanceLock.TryLock();
}

void CKestrixApp::CreateMainFrame()
{
    m_pMainWnd = std::make_unique<CMainFrame>();
    // The frame is built first, as DocumentWindows takes it and the actions connected below are
    // made in the frame's constructor.
    m_pDocuments = std::make_unique<DocumentWindows>(*m_pMainWnd, m_nMachineType, m_nHWVersion, m_run);
    connect(m_pMainWnd->Action(ID_APP_ABOUT), &QAction::triggered, this, &CKestrixApp::OnAppAbout);
    connect(m_pMainWnd->Action(ID_CONNECT), &QAction::triggered, this, &CKestrixApp::OnConnect);
    connect(m_pMainWnd->Action(ID_REPORT_HEADER), &QAction::triggered, this, &CKestrixApp::OnReportHeader);
    connect(m_pMainWnd->Action(ID_PEOPLE), &QAction::triggered, this, [this] {
        CPeopleDlg dialog(m_pMainWnd.get());
        ModalRunner::Run(dialog);
    });
    connect(m_pMainWnd->Action(ID_EQUIPMENT), &QAction::triggered, this, [this] {
        CEquipmentDlg dialog(m_pMainWnd.get());
        ModalRunner::Run(dialog);
    });
}

// The model comes from the instrument; after a Retry it is kept as the
// model last chosen.
CKestrixApp::Decision CKestrixApp::DecideMachineType(const CDiduzovIntl::Found& found, bool bRetry)
{
    if (!found.bFound)
        return SelectModelWithoutInstrument();
    m_nMachineType = found.nMachineType.value_or(0);
    // With no type reported the run goes on with 0, but that 0 is not stored, so the earlier
    // choice stays.
    if (bRetry && found.nMachineType)
        IniWriteMachineType(m_nMachineType);
    // The message does not stop the start; after a Retry it is left out, whatever the identity.
    if (!bRetry && found.nIdentity != CDiduzovIntl::IDENTITY_CURRENT)
        MessageService::Show(tr("Firmware update is required.\nPlease consult the customer service center."));
    return Decision::Go;
}

// The model-select dialog: the user restarts for a model, searches again or exits.
CKestrixApp::Decision CKestrixApp::SelectModelWithoutInstrument()
{
    // The main window is not shown yet: the dialog stands on its own, centred.
    CTypeSelectDlg dialog;
    switch (dialog.DoModal()) {
    case CTypeSelectDlg::OUTCOME_RESTART:
        m_nMachineType = dialog.ChosenMachineType();
        return Decision::Go;
    case CTypeSelectDlg::OUTCOME_RETRY:
        SearchWithSplash(true);
        return Decision::SearchAgain;
    case CTypeSelectDlg::OUTCOME_EXIT:
        return Decision::Exit;
    // Goes on with the 0 that InitInstance set, since no type was chosen.
    default:
        return Decision::Go;
    }
}

void CKestrixApp::OnAppAbout()
{
    CAboutDlg dialog(m_pMainWnd.get());
    ModalRunner::Run(dialog);
}

void CKestrixApp::OnConnect()
{
    CRemoteDlg dialog(m_Cntl, m_Link, m_nMachineType, m_pMainWnd.get());
    ModalRunner::Run(dialog);
}

void CKestrixApp::OnReportHeader()
{
    CReportHeaderDlg dialog(m_TestProperty, m_pMainWnd.get());
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return;
    // The new texts hold for this run even when saving them fails.
    m_TestProperty = dialog.Header();
    if (QString strError; !ReportHeaderSettings::Save(m_TestProperty, strError))
        MessageService::Show(QStringLiteral("The report header could not be kept for the next start: %1").arg(strError));
}

// Also before the event loop runs (QuitStatus) and during start-up's dialogs.
void CKestrixApp::OnTerminationSignal(int nSignal)
{
    // Set before exit, because FinishStart reads it to stop early. 128 plus the signal number is
    // the usual shell convention: SIGTERM, 15, gives 143.
    m_nQuitStatus = 128 + nSignal;
    RunGuard::StopAll(TerminationSignals::Name(nSignal));
    QCoreApplication::exit(*m_nQuitStatus);
}
