/*
 * Offers a list of models and three ways to go on, and reports the one taken as an outcome code.
 * DoModal() resets the outcome, fills the list and runs the dialog; the button handlers set
 * m_nOutcome before they close it, and DoModal() returns it. Only Restart stores the model, in
 * m_nChosenMachineType and in the configuration file.
 */
#include "app/CTypeSelectDlg.h"

#include "app/IniFile.h"
#include "data/MachineType.h"
#include "ui/DialogUnits.h"
#include "ui/KeyboardFocusShown.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* AddLabel(QBoxLayout* pLayout, const QString& strText, int nIndent = 0)
{
    auto* pLabel = new QLabel(strText);
    pLabel->setWordWrap(true);
    pLabel->setContentsMargins(nIndent, 0, 0, 0);
    pLayout->addWidget(pLabel);
    return pLabel;
}

QPushButton* AddButton(QBoxLayout* pLayout, const QString& strText, const QString& strName)
{
    auto* pButton = new QPushButton(strText);
    pButton->setObjectName(strName);
    // Without auto-default the focus does not change the default button: Enter presses Restart,
    // even while Retry or Exit has the focus.
    pButton->setAutoDefault(false);
    pLayout->addWidget(pButton);
    return pButton;
}

} // namespace

CTypeSelectDlg::CTypeSelectDlg(QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("typeSelectDialog"));
    setWindowTitle(QStringLiteral("Model select"));

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(20, 16, 20, 14);
    AddLabel(pLayout, QStringLiteral("It failed in the communication with the KESTRIX."));
    AddLabel(pLayout, QStringLiteral("Please confirm the power supply and the connection of the communications cable."));

    auto* pSteps = new QGroupBox(this);
    pSteps->setObjectName(QStringLiteral("instructionsGroup"));
    auto* pStepsLayout = new QVBoxLayout(pSteps);
    pStepsLayout->setSpacing(3);
    constexpr int kIndent = 24;
    AddLabel(pStepsLayout, QStringLiteral("1:If you try to restart the application"));
    AddLabel(pStepsLayout, QStringLiteral("*Please select the model name and click the [Restart] button"), kIndent);
    pStepsLayout->addSpacing(10);
    AddLabel(pStepsLayout, QStringLiteral("2:When you try the communication with the KESTRIX again"));
    AddLabel(pStepsLayout, QStringLiteral("*Please click the [Retry] button"), kIndent);
    pStepsLayout->addSpacing(10);
    AddLabel(pStepsLayout, QStringLiteral("3:If you interrupt the application"));
    AddLabel(pStepsLayout, QStringLiteral("*Please click the [Exit] button"), kIndent);
    pLayout->addWidget(pSteps);

    auto* pModelGroup = new QGroupBox(QStringLiteral("Model select"), this);
    pModelGroup->setObjectName(QStringLiteral("modelGroup"));
    auto* pModelLayout = new QHBoxLayout(pModelGroup);
    m_pModelCombo = new QComboBox(pModelGroup);
    m_pModelCombo->setObjectName(QStringLiteral("modelCombo"));
    m_pModelCombo->setMinimumWidth(220);
    pModelLayout->addWidget(m_pModelCombo);
    auto* pModelRow = new QHBoxLayout;
    pModelRow->addStretch();
    pModelRow->addWidget(pModelGroup);
    pModelRow->addStretch();
    pLayout->addLayout(pModelRow);

    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    QPushButton* pRestart = AddButton(pButtons, QStringLiteral("Restart"), QStringLiteral("restartButton"));
    pRestart->setDefault(true);
    QPushButton* pRetry = AddButton(pButtons, QStringLiteral("Retry"), QStringLiteral("retryButton"));
    QPushButton* pExit = AddButton(pButtons, QStringLiteral("Exit"), QStringLiteral("exitButton"));
    pButtons->addStretch();
    pLayout->addLayout(pButtons);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    // As wide as designed, so the texts wrap where they were meant to.
    const QMargins margins = pLayout->contentsMargins();
    // The strut sets the least width of the contents without the margins, so these are taken off
    // first. If X(331) came to 500 pixels, the strut would be 500 - 20 - 20 = 460 and the dialog
    // at least 500 wide.
    pLayout->addStrut(DialogUnits(font()).X(331) - margins.left() - margins.right());

    connect(pRestart, &QPushButton::clicked, this, &CTypeSelectDlg::OnRestart);
    connect(pRetry, &QPushButton::clicked, this, &CTypeSelectDlg::OnRetry);
    connect(pExit, &QPushButton::clicked, this, &CTypeSelectDlg::reject);
    // It opens on the model to choose.
    KeyboardFocusShown::Install(*this);
}

int CTypeSelectDlg::DoModal()
{
    // Cleared on each run, so that an answer from an earlier run is not returned again.
    m_nOutcome = OUTCOME_NONE;
    OnInitDialog();
    // A negative result replaces whatever outcome is set; otherwise the one left by the button
    // handlers stands.
    if (ModalRunner::Run(*this) < 0)
        m_nOutcome = OUTCOME_FAILED;
    return m_nOutcome;
}

void CTypeSelectDlg::OnInitDialog()
{
    const int nStored = IniReadMachineType();
    // DoModal() can be called again on the same object, and without this each model would then be
    // listed twice.
    m_pModelCombo->clear();
    for (const MachineType::Model& model : MachineType::kModels)
        m_pModelCombo->addItem(QLatin1String(model.listEntry), model.code);
    // findData() gives -1 when no model has the stored code, and setting that index would leave
    // the box without a selection. max(0, -1) = 0 picks the first model instead, while a code
    // found at index 2 stays 2.
    m_pModelCombo->setCurrentIndex(std::max(0, m_pModelCombo->findData(nStored)));
}

void CTypeSelectDlg::OnRestart()
{
    m_nOutcome = OUTCOME_RESTART;
    // The entry's data is the model code, not its row. The code is what gets stored, so the order
    // of kModels can change without altering the meaning of a stored choice.
    m_nChosenMachineType = m_pModelCombo->currentData().toInt();
    IniWriteMachineType(m_nChosenMachineType);
    accept();
}

void CTypeSelectDlg::OnRetry()
{
    m_nOutcome = OUTCOME_RETRY;
    accept();
}

void CTypeSelectDlg::reject()
{
    // Set before the base class ends the dialog. Restart and Retry close through accept(), which
    // does not pass here, so their outcomes are not overwritten.
    m_nOutcome = OUTCOME_EXIT;
    QDialog::reject();
}
