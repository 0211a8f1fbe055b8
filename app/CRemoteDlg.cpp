/*
 * Shows the model name and the state of the link, and keeps both up to date by posting jobs to the
 * link thread. OnInitDialog() posts a first connection query and starts the timer. From then on
 * OnTimer() posts CheckLink(), and OnChecked() applies the result and arms the timer again. Retry
 * posts a job of its own beside that cycle.
 */
#include "app/CRemoteDlg.h"

#include "data/MachineType.h"
#include "link/CDiduzovIntl.h"
#include "link/LinkThread.h"
#include "ui/ReadOnlyEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// cntl, link and nMachineType are held as references and must outlive the dialog. A model that is
// read is written straight into the caller's nMachineType.
CRemoteDlg::CRemoteDlg(CDiduzovIntl& cntl, LinkThread& link, int& nMachineType, QWidget* pParent,
                       int nCheckIntervalMs)
    : QDialog(pParent)
    , m_Cntl(cntl)
    , m_Link(link)
    , m_nMachineType(nMachineType)
    , m_nCheckIntervalMs(nCheckIntervalMs)
{
    setObjectName(QStringLiteral("remoteDialog"));
    setWindowTitle(QStringLiteral("Information"));

    auto* pStatus = new QGroupBox(QStringLiteral("Status"), this);
    pStatus->setObjectName(QStringLiteral("statusGroup"));
    m_pModelName = new QLabel(QStringLiteral("KESTRIX"), pStatus);
    m_pModelName->setObjectName(QStringLiteral("modelName"));
    m_pConnection = new ReadOnlyEdit(QStringLiteral("Connection %1"), pStatus);
    m_pConnection->setObjectName(QStringLiteral("connectionEdit"));
    m_pConnection->setFixedWidth(90);
    auto* pRetry = new QPushButton(QStringLiteral("Retry"), pStatus);
    pRetry->setObjectName(QStringLiteral("retryButton"));
    // Enter in a dialog presses its default button. An auto-default Retry would take over that
    // role whenever it has the focus, so it is switched off and Enter stays with OK.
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

    // The default button, not the read-only field, takes the focus.
    pOk->setFocus();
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
    // The job captures the control object by reference and not the dialog, since it runs on the
    // link thread. Only the result handler uses this.
    m_Link.Post(this, [&cntl = m_Cntl] { return cntl.IsConnected(); },
                [this](bool bConnected) { ShowConnected(bConnected); });
    m_checkTimer.start(m_nCheckIntervalMs);
}

// The timer is single-shot and armed again once a check has come back, so a
// slow search never lets checks pile up: the next one comes a second after
// this one ended.
void CRemoteDlg::OnTimer()
{
    m_Link.Post(this, [&cntl = m_Cntl] { return CheckLink(cntl); }, [this](const Check& check) { OnChecked(check); });
}

// Runs on the link thread, so it touches nothing of the dialog. Whenever
// the model is read it is taken: an instrument swapped behind the same port
// gives its own.
CRemoteDlg::Check CRemoteDlg::CheckLink(CDiduzovIntl& cntl)
{
    int nMachineType = 0;
    if (cntl.IsConnected() && cntl.QueryMachineType(&nMachineType))
        return {true, nMachineType};
    // Noted before the search, so that a failed search can tell a lost link from one that was
    // already down. Lost gives {false, empty} and the field turns to "None"; already down gives
    // two empty members and the display stays as it is.
    const bool bWasConnected = cntl.IsConnected();
    if (!cntl.SearchInstrument())
        return {bWasConnected ? std::optional<bool>(false) : std::nullopt, std::nullopt};
    // An instrument that was found but did not give its model still counts as connected; the model
    // known so far is kept.
    if (!cntl.QueryMachineType(&nMachineType))
        return {true, std::nullopt};
    return {true, nMachineType};
}

void CRemoteDlg::OnChecked(const Check& check)
{
    // After done() a result is dropped whole: the caller's machine type keeps its value and the
    // timer is not armed again.
    if (m_bDone)
        return;
    if (check.bConnected)
        ShowConnected(*check.bConnected);
    if (check.nMachineType) {
        m_nMachineType = *check.nMachineType;
        ShowModelName();
    }
    m_checkTimer.start(m_nCheckIntervalMs);
}

void CRemoteDlg::OnRetry()
{
    // Close and search form one job, so they run in this order. The model is not read here; its
    // name follows with the next check that reads it.
    m_Link.Post(
        this,
        [&cntl = m_Cntl] {
            cntl.Close();
            return cntl.SearchInstrument();
        },
        [this](bool bFound) { ShowConnected(bFound); });
}

void CRemoteDlg::done(int nResult)
{
    // Stopping the timer cannot call back a check already posted, so the flag is needed as well.
    m_bDone = true;
    m_checkTimer.stop();
    QDialog::done(nResult);
}

void CRemoteDlg::ShowConnected(bool bConnected)
{
    m_pConnection->setText(bConnected ? QStringLiteral("Connect") : QStringLiteral("None"));
}

void CRemoteDlg::ShowModelName()
{
    m_pModelName->setText(MachineType::DisplayName(m_nMachineType));
}
