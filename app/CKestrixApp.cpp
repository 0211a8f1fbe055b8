#include "app/CKestrixApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CRemoteDlg.h"
#include "app/CReportHeaderDlg.h"
#include "app/DataFolders.h"
#include "app/ReportHeaderSettings.h"
#include "app/CTypeSelectDlg.h"
#include "app/DocumentWindows.h"
#include "app/CommandIds.h"
#include "app/IniFile.h"
#include "run/RunGuard.h"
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
    SearchWithSplash();
}

CKestrixApp::~CKestrixApp()
{
    m_Link.Post([&cntl = m_Cntl] { cntl.Close(); });
}

// A search takes up to 0.6 s per port; the splash says why nothing else shows yet.
bool CKestrixApp::SearchWithSplash()
{
    QSplashScreen splash(SplashPixmap());
    splash.setObjectName(QStringLiteral("searchSplash"));
    splash.show();
    splash.showMessage(tr("Searching for the KESTRIX..."), Qt::AlignBottom | Qt::AlignHCenter, QColor(0xff, 0xe6, 0x6b));
    return m_Link.Run([this] { return m_Cntl.SearchInstrument(); });
}

bool CKestrixApp::InitInstance(const QStringList& files)
{
    m_nMachineType = 0;
    m_nHWVersion = 0;
    if (!AcquireInstanceLock()) {
        MessageService::Show(tr("The application has already been activated."));
        return false;
    }
    CreateMainFrame();
    if (!DecideMachineType()) {
        m_pMainWnd.reset();
        m_pDocuments.reset();
        return false;
    }
    m_pMainWnd->showMaximized();
    if (files.isEmpty())
        return m_pDocuments->OnFileNew() != nullptr;
    return m_pDocuments->OpenDocumentFile(files.first()) != nullptr;
}

void CKestrixApp::ExitInstance()
{
    m_Link.Run([&cntl = m_Cntl] {
        cntl.Close();
        return true;
    });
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
    m_pDocuments = std::make_unique<DocumentWindows>(*m_pMainWnd, m_nMachineType, m_nHWVersion, m_run);
    connect(m_pMainWnd->Action(ID_APP_ABOUT), &QAction::triggered, this, &CKestrixApp::OnAppAbout);
    connect(m_pMainWnd->Action(ID_CONNECT), &QAction::triggered, this, &CKestrixApp::OnConnect);
    connect(m_pMainWnd->Action(ID_REPORT_HEADER), &QAction::triggered, this, &CKestrixApp::OnReportHeader);
}

bool CKestrixApp::DecideMachineType()
{
    struct Found {
        bool bConnected;
        int nIdentity;
    };
    const Found found = m_Link.Run([this] { return Found{m_Cntl.IsConnected(), m_Cntl.GetIdentity()}; });
    if (!found.bConnected)
        return SelectModelWithoutInstrument();
    if (found.nIdentity == CDiduzovIntl::IDENTITY_CURRENT)
        m_nMachineType = QueryMachineType().value_or(0);
    else
        MessageService::Show(tr("Firmware update is required.\nPlease consult the customer service center."));
    return true;
}

std::optional<int> CKestrixApp::QueryMachineType()
{
    return m_Link.Run([this]() -> std::optional<int> {
        int nMachineType = 0;
        if (!m_Cntl.QueryMachineType(&nMachineType))
            return std::nullopt;
        return nMachineType;
    });
}

// The model-select dialog until the user restarts for a model, an instrument
// answers a retry, or the user exits.
bool CKestrixApp::SelectModelWithoutInstrument()
{
    // The main window is not shown yet: the dialog stands on its own, centred.
    CTypeSelectDlg dialog;
    for (;;) {
        switch (dialog.DoModal()) {
        case CTypeSelectDlg::OUTCOME_RESTART:
            m_nMachineType = dialog.ChosenMachineType();
            return true;
        case CTypeSelectDlg::OUTCOME_RETRY: {
            if (!SearchWithSplash())
                continue;
            const std::optional<int> nMachineType = QueryMachineType();
            m_nMachineType = nMachineType.value_or(0);
            if (nMachineType)
                IniWriteMachineType(m_nMachineType);
            return true;
        }
        case CTypeSelectDlg::OUTCOME_EXIT:
            return false;
        default:
            return true;
        }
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
    m_TestProperty = dialog.Header();
    ReportHeaderSettings::Save(m_TestProperty);
}

void CKestrixApp::OnTerminationSignal(int nSignal)
{
    RunGuard::StopAll(TerminationSignals::Name(nSignal));
    QCoreApplication::exit(128 + nSignal);
}
