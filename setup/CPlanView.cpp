/*
 * Edits a test plan that it holds by value, and starts its run. Header fields write into the plan
 * as they are typed, while ports are edited as copies and put back on OK. The table is only a
 * display: row n shows port n, and FillPortList rebuilds the rows after each change to the ports.
 * Changes go through SetModified, and a successful Save clears that mark. A run needs a plan that
 * is saved and unmodified, so OnTestPlan saves first where necessary.
 */
#include "setup/CPlanView.h"

#include "data/ItemText.h"
#include "exec/ChoiceCombo.h"
#include "setup/CPlanPortDlg.h"
#include "setup/PlanRunner.h"
#include "ui/FocusOnlyView.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using namespace BurstPresets;

// RowTexts must return its texts in this order and number, since a text's position picks its
// column.
const QStringList kColumns = {"Port",      "Kind",      "Coupling", "Level",      "kV",   "kHz",
                              "Polarities", "Time [s]", "Criterion", "Deviations", "Steps"};

// Hours are not wrapped at a day: 3725 seconds give 1:02:05, and 90000 give 25:00:00.
QString TimeText(int64_t nSeconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(nSeconds / 3600)
        .arg(nSeconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(nSeconds % 60, 2, 10, QLatin1Char('0'));
}

QStringList RowTexts(const PlanPort& port)
{
    // Voltage, frequency, polarity and time come from the setting, not from the level's preset, so
    // edited values show.
    const CSettingData& s = port.m_setting;
    const QStringList deviations = port.Deviations();
    return {port.m_strName,
            KindName(port.m_nKind),
            CouplingText(CouplingOf(s)),
            LevelText(port.m_nLevel),
            KiloVoltText(s.m_valVolt.m_lValue),
            s.GetItemText(ITEM_FREQUENCY),
            s.GetItemText(ITEM_POLARITY),
            QString::number(s.m_lTestTime),
            PerformanceCriteria::Text(port.m_nCriterion),
            deviations.isEmpty() ? QStringLiteral("none") : deviations.join(QStringLiteral("; ")),
            QString::number(port.StepCount())};
}

} // namespace

CPlanView::CPlanView(TestPlan plan, const QString& strPath, const RunServices& run, QWidget* pParent)
    : QWidget(pParent)
    , m_plan(std::move(plan))
    , m_strPath(strPath)
    , m_run(run)
{
    setObjectName(QStringLiteral("planView"));
    // Has to come first, as FillPortList writes to the table and the totals label made here.
    CreateControls();
    FillPortList();
}

// The member pointer lets one handler serve all the text fields. The label takes nColumn and the
// edit the column after it, which is why callers step by two. The edit is returned so that they
// can name it.
QLineEdit* CPlanView::AddHeaderField(QGridLayout& grid, int nRow, int nColumn, const QString& strLabel,
                                     QString TestPlan::*pField)
{
    auto* pEdit = new QLineEdit(m_plan.*pField);
    pEdit->setAccessibleName(strLabel);
    grid.addWidget(new QLabel(strLabel), nRow, nColumn);
    grid.addWidget(pEdit, nRow, nColumn + 1);
    // The signal is textEdited, so only typing marks the plan modified, not text set by code. The
    // member pointer is captured by value because the handler outlives this call.
    connect(pEdit, &QLineEdit::textEdited, this, [this, pField](const QString& strText) {
        m_plan.*pField = strText;
        SetModified();
    });
    return pEdit;
}

void CPlanView::CreateControls()
{
    auto* pHeader = new QGridLayout;
    AddHeaderField(*pHeader, 0, 0, QStringLiteral("Plan"), &TestPlan::m_strPlanId)->setObjectName("planId");
    AddHeaderField(*pHeader, 0, 2, QStringLiteral("Revision"), &TestPlan::m_strRevision);
    AddHeaderField(*pHeader, 0, 4, QStringLiteral("Title"), &TestPlan::m_strTitle)->setObjectName("planTitle");
    AddHeaderField(*pHeader, 1, 0, QStringLiteral("EUT model"), &TestPlan::m_strEutModel)->setObjectName("eutModel");
    AddHeaderField(*pHeader, 1, 2, QStringLiteral("EUT serial"), &TestPlan::m_strEutSerial);
    AddHeaderField(*pHeader, 1, 4, QStringLiteral("Customer"), &TestPlan::m_strCustomer);
    AddHeaderField(*pHeader, 2, 0, QStringLiteral("EUT description"), &TestPlan::m_strEutDescription);
    AddHeaderField(*pHeader, 2, 2, QStringLiteral("Prepared by"), &TestPlan::m_strPreparedBy);
    AddHeaderField(*pHeader, 2, 4, QStringLiteral("Reviewed by"), &TestPlan::m_strReviewedBy);
    m_pCriterion = new QComboBox;
    m_pCriterion->setObjectName(QStringLiteral("planCriterion"));
    m_pCriterion->setAccessibleName(QStringLiteral("Required criterion"));
    FillChoiceCombo(*m_pCriterion, PerformanceCriteria::kCriterionChoices);
    // Selected before the handler is connected; otherwise opening a plan could mark it modified.
    SelectChoice(*m_pCriterion, int(m_plan.m_nCriterion));
    pHeader->addWidget(new QLabel(QStringLiteral("Required criterion")), 3, 0);
    pHeader->addWidget(m_pCriterion, 3, 1);
    connect(m_pCriterion, &QComboBox::currentIndexChanged, this, [this] {
        m_plan.m_nCriterion = PerformanceCriteria::Criterion(SelectedChoice(*m_pCriterion));
        SetModified();
    });

    m_pPorts = new FocusOnlyView<QTableWidget>(0, int(kColumns.size()));
    m_pPorts->setObjectName(QStringLiteral("planPorts"));
    m_pPorts->setAccessibleName(QStringLiteral("Ports"));
    m_pPorts->setHorizontalHeaderLabels(kColumns);
    m_pPorts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pPorts->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells hold texts made from the plan, so typing into them would not reach it; editing
    // goes through the port dialog.
    m_pPorts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pPorts->horizontalHeader()->setStretchLastSection(true);
    // The row and column of the signal are dropped: OnEditPort uses the current row, which the
    // double click has already set.
    connect(m_pPorts, &QTableWidget::cellDoubleClicked, this, &CPlanView::OnEditPort);

    auto* pButtons = new QHBoxLayout;
    // Takes a member function or a lambda as the handler. Buttons stand in the order of the calls.
    const auto addButton = [this, pButtons](const QString& strText, const QString& strName, auto onClick) {
        auto* pButton = new QPushButton(strText);
        pButton->setObjectName(strName);
        pButtons->addWidget(pButton);
        connect(pButton, &QPushButton::clicked, this, onClick);
    };
    addButton(QStringLiteral("Add Port..."), QStringLiteral("addPort"), &CPlanView::OnAddPort);
    addButton(QStringLiteral("Edit Port..."), QStringLiteral("editPort"), &CPlanView::OnEditPort);
    addButton(QStringLiteral("Remove"), QStringLiteral("removePort"), &CPlanView::OnRemovePort);
    addButton(QStringLiteral("Move Up"), QStringLiteral("movePortUp"), [this] { OnMovePort(-1); });
    addButton(QStringLiteral("Move Down"), QStringLiteral("movePortDown"), [this] { OnMovePort(1); });
    pButtons->addStretch();
    // The path is read at the click, so a plan saved under a new name goes there next time.
    addButton(QStringLiteral("Save"), QStringLiteral("savePlan"), [this] { Save(m_strPath); });
    addButton(QStringLiteral("Test Plan..."), QStringLiteral("testPlan"), &CPlanView::OnTestPlan);

    m_pTotals = new QLabel;
    m_pTotals->setObjectName(QStringLiteral("planTotals"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pHeader);
    pLayout->addWidget(m_pPorts, 1);
    pLayout->addWidget(m_pTotals);
    pLayout->addLayout(pButtons);
}

void CPlanView::FillPortList()
{
    // Read before the rows change, to select the same row again afterwards. When the last of three
    // ports is removed, this is 2 and the row count is 2 as well, so nothing is selected again.
    const int nCurrent = CurrentPort();
    m_pPorts->setRowCount(int(m_plan.m_ports.size()));
    for (int nRow = 0; nRow < int(m_plan.m_ports.size()); ++nRow) {
        const QStringList texts = RowTexts(m_plan.m_ports[size_t(nRow)]);
        // The table owns its items and deletes the old one when a cell is set again.
        for (int nColumn = 0; nColumn < texts.size(); ++nColumn)
            m_pPorts->setItem(nRow, nColumn, new QTableWidgetItem(texts[nColumn]));
    }
    m_pPorts->resizeColumnsToContents();
    if (nCurrent >= 0 && nCurrent < m_pPorts->rowCount())
        m_pPorts->selectRow(nCurrent);
    m_pTotals->setText(QStringLiteral("%1 ports, %2 steps, test time %3")
                           .arg(m_plan.m_ports.size())
                           .arg(m_plan.StepCount())
                           .arg(TimeText(m_plan.TestSeconds())));
}

// Gives -1 when no row is current; callers must check this before using it as an index.
int CPlanView::CurrentPort() const
{
    return m_pPorts->currentRow();
}

void CPlanView::SetModified()
{
    // Only the change from unmodified to modified is announced, so typing does not emit
    // TitleChanged for each key.
    const bool bWasModified = m_bModified;
    m_bModified = true;
    if (!bWasModified)
        emit TitleChanged();
}

// SaveModified relies on the mark being exactly two characters at the end.
QString CPlanView::Title() const
{
    const QString strName = m_strPath.isEmpty() ? QStringLiteral("Untitled plan") : QFileInfo(m_strPath).fileName();
    return QStringLiteral("Plan %1%2").arg(strName, m_bModified ? QStringLiteral(" *") : QString());
}

// A new port starts from the presets of an AC power port at level 1.
void CPlanView::OnAddPort()
{
    PlanPort port = m_plan.MakePort(QString(), PortKind::AcPower, Level::L1, Frequency::kHz5);
    CPlanPortDlg dialog(port, m_plan, -1, this);
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return;
    // Reached only on OK; a cancelled port is dropped with the local copy.
    m_plan.m_ports.push_back(std::move(port));
    SetModified();
    FillPortList();
    // FillPortList restores the earlier selection, so the new port at the end is selected here.
    m_pPorts->selectRow(m_pPorts->rowCount() - 1);
}

void CPlanView::OnEditPort()
{
    const int nPort = CurrentPort();
    if (nPort < 0)
        return;
    // Edited as a copy, so the plan keeps the old port on Cancel. OK marks the plan modified even
    // if nothing was changed.
    PlanPort port = m_plan.m_ports[size_t(nPort)];
    CPlanPortDlg dialog(port, m_plan, nPort, this);
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return;
    m_plan.m_ports[size_t(nPort)] = std::move(port);
    SetModified();
    FillPortList();
}

void CPlanView::OnRemovePort()
{
    const int nPort = CurrentPort();
    if (nPort < 0)
        return;
    // Later ports move up by one, so FillPortList selects the port that followed the removed one.
    m_plan.m_ports.erase(m_plan.m_ports.begin() + nPort);
    SetModified();
    FillPortList();
}

void CPlanView::OnMovePort(int nBy)
{
    const int nPort = CurrentPort();
    const int nTo = nPort + nBy;
    // The test of nPort is needed besides that of nTo: with no current row, moving down would give
    // -1 + 1 = 0, a valid index. The first port cannot move up, nor the last one down.
    if (nPort < 0 || nTo < 0 || nTo >= int(m_plan.m_ports.size()))
        return;
    std::swap(m_plan.m_ports[size_t(nPort)], m_plan.m_ports[size_t(nTo)]);
    SetModified();
    FillPortList();
    // The selection follows the port, so repeated clicks carry it further.
    m_pPorts->selectRow(nTo);
}

// An empty path asks for a file. False means that the user cancelled or writing failed; path and
// modified mark then stay as they were.
bool CPlanView::Save(const QString& strPath)
{
    QString strTarget = strPath;
    if (strTarget.isEmpty()) {
        QFileDialog dialog(this, QStringLiteral("Save Plan"));
        dialog.setObjectName(QStringLiteral("savePlanDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("KESTRIX Test Plans (*.ksp)"));
        dialog.setDefaultSuffix(TestPlan::kSuffix);
        if (ModalRunner::Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        strTarget = dialog.selectedFiles().first();
    }
    // Only a name without a suffix gets one; a name such as "lab.v2" counts as having one and is
    // kept.
    if (QFileInfo(strTarget).suffix().isEmpty())
        strTarget += u'.' + TestPlan::kSuffix;
    QString strError;
    if (!m_plan.Save(strTarget, strError)) {
        MessageService::Show(QStringLiteral("Failed to save document.\n") + strError);
        return false;
    }
    m_strPath = QFileInfo(strTarget).absoluteFilePath();
    // Cleared before TitleChanged is emitted, as Title reads the mark.
    m_bModified = false;
    emit TitleChanged();
    emit Saved(m_strPath);
    return true;
}

// True means the caller may go on: nothing was modified, the changes were saved, or the user gave
// them up. Cancel or a failed save returns false.
bool CPlanView::SaveModified()
{
    if (!m_bModified)
        return true;
    // The plan is modified here, so the title ends in " *"; chopping two characters turns "Plan
    // a.ksp *" into "Plan a.ksp".
    switch (MessageService::Show(QStringLiteral("Save changes to %1?").arg(Title().chopped(2)),
                                 MessageService::YesNoCancel)) {
    case MessageService::AnswerYes:
        return Save(m_strPath);
    case MessageService::AnswerNo:
        return true;
    default:
        return false;
    }
}

// A plan runs as it is saved, so that its journal names the file it ran.
void CPlanView::OnTestPlan()
{
    if (m_plan.m_ports.empty()) {
        MessageService::Show(QStringLiteral("The plan has no ports to run."));
        return;
    }
    // Save is reached only after OK, and a declined question or failed save ends without a run. A
    // plan without a path counts as unsaved even when unmodified.
    if (m_bModified || m_strPath.isEmpty()) {
        if (MessageService::Show(QStringLiteral("The plan is run as it is saved. Save it now?"),
                                 MessageService::OkCancel)
                != MessageService::AnswerOk
            || !Save(m_strPath))
            return;
    }
    // Save may just have set the path, so it is read only now. The temporary runner lives until
    // Run returns.
    PlanRunner(m_plan, m_strPath, m_run, this).Run();
}
