#include "app/CRemoteDlg.h"

#include "data/MachineType.h"
#include "link/CDiduzovIntl.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CRemoteDlg::CRemoteDlg(CDiduzovIntl& cntl, int& nMachineType, QWidget* pParent)
    : QDialog(pParent)
    , m_Cntl(cntl)
    , m_nMachineType(nMachineType)
{
    setObjectName(QStringLiteral("remoteDialog"));
    setWindowTitle(QStringLiteral("Information"));

    auto* pStatus = new QGroupBox(QStringLiteral("Status"), this);
    pStatus->setObjectName(QStringLiteral("statusGroup"));
    m_pModelName = new QLabel(QStringLiteral("KESTRIX"), pStatus);
    m_pModelName->setObjectName(QStringLiteral("modelName"));
    m_pConnection = new QLineEdit(pStatus);
    m_pConnection->setObjectName(QStringLiteral("connectionEdit"));
    m_pConnection->setFixedWidth(90);
    auto* pRetry = new QPushButton(QStringLiteral("Retry"), pStatus);
    pRetry->setObjectName(QStringLiteral("retryButton"));
    pRetry->setAutoDefault(false);
    pRetry->setFixedWidth(90);
    auto* pStatusLayout = new QGridLayout(pStatus);
    pStatusLayout->setContentsMargins(20, 40, 20, 24);
    pStatusLayout->setHorizontalSpacing(24);
    pStatusLayout->setVerticalSpacing(40);
    pStatusLayout->addWidget(m_pModelName, 0, 0);
    pStatusLayout->addWidget(m_pConnection, 0, 1);
    pStatusLayout->addWidget(pRetry, 1, 1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    QPushButton* pOk = pButtons->button(QDialogButtonBox::Ok);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setDefault(true);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(24, 28, 24, 14);
    pLayout->addWidget(pStatus);
    pLayout->addSpacing(12);
    pLayout->addWidget(pButtons);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);

    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pRetry, &QPushButton::clicked, this, &CRemoteDlg::OnRetry);
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, &CRemoteDlg::OnTimer);
    OnInitDialog();
}

void CRemoteDlg::OnInitDialog()
{
    m_pConnection->setReadOnly(true);
    ShowModelName();
    ShowConnected(IsPortOpen());
    m_checkTimer.start(kCheckIntervalMs);
}

// The timer is single-shot and armed again last, so a slow search never lets
// checks pile up: the next one comes a second after this one ended.
void CRemoteDlg::OnTimer()
{
    if (IsPortOpen()) {
        int nScratch = 0;
        if (!m_Cntl.QueryMachineType(&nScratch) && !m_Cntl.SearchInstrument())
            ShowConnected(false);
    } else if (m_Cntl.SearchInstrument()) {
        ShowConnected(true);
        int nMachineType = 0;
        if (m_Cntl.QueryMachineType(&nMachineType)) {
            m_nMachineType = nMachineType;
            ShowModelName();
        }
    }
    m_checkTimer.start(kCheckIntervalMs);
}

void CRemoteDlg::OnRetry()
{
    if (IsPortOpen())
        m_Cntl.m_Protocol.m_Port.Close();
    ShowConnected(m_Cntl.SearchInstrument());
}

void CRemoteDlg::done(int nResult)
{
    m_checkTimer.stop();
    QDialog::done(nResult);
}

bool CRemoteDlg::IsPortOpen() const
{
    return m_Cntl.m_Protocol.m_Port.m_nPort != 0;
}

void CRemoteDlg::ShowConnected(bool bConnected)
{
    m_pConnection->setText(bConnected ? QStringLiteral("Connect") : QStringLiteral("None"));
}

void CRemoteDlg::ShowModelName()
{
    m_pModelName->setText(MachineType::DisplayName(m_nMachineType));
}
