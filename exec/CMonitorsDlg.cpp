/*
 * Lets the user edit a list of monitor setups in a table and hands back the parsed list. The
 * constructor fills one row per setup through AddRow, and the Add button uses the same method, so
 * a new row has an item in both columns. Nothing typed reaches m_setups until accept has parsed
 * the rows; it then replaces the whole list at once. After Cancel or a refused OK, Setups
 * therefore still returns what it returned before.
 */
#include "exec/CMonitorsDlg.h"

#include "ui/MessageService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { MONITOR_COLUMN, PAUSE_COLUMN };

// An editor in the table is named after its column, as a field after its caption.
class NamedEditorDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* pParent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* pEditor = QStyledItemDelegate::createEditor(pParent, option, index);
        // The base class can return no editor, so the pointer is tested before it is named.
        // Reading the name from the header keeps it equal to the caption on screen.
        if (pEditor)
            pEditor->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
        return pEditor;
    }
};

QPushButton* AddButton(QBoxLayout& layout, const QString& strText, const QString& strName)
{
    auto* pButton = new QPushButton(strText);
    pButton->setObjectName(strName);
    // Push buttons in a dialog are auto-default unless told otherwise; left that way, Enter could
    // press Add or Remove instead of OK.
    pButton->setAutoDefault(false);
    layout.addWidget(pButton);
    return pButton;
}

} // namespace

CMonitorsDlg::CMonitorsDlg(const std::vector<MonitorSetup>& setups, QWidget* pParent)
    : QDialog(pParent)
    , m_setups(setups)
{
    setObjectName(QStringLiteral("monitorsDialog"));
    setWindowTitle(QStringLiteral("Monitors"));
    auto* pHelp = new QLabel(QStringLiteral("tcp:HOST:PORT, cmd:PROGRAM [ARGS] or serial:DEVICE:BAUD:PATTERN"));
    m_pTable = new QTableWidget(0, 2);
    m_pTable->setObjectName(QStringLiteral("monitorTable"));
    m_pTable->setAccessibleName(QStringLiteral("Monitors"));
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("Monitor"), QStringLiteral("Pause the run when the EUT fails")});
    m_pTable->horizontalHeader()->setSectionResizeMode(MONITOR_COLUMN, QHeaderView::Stretch);
    m_pTable->horizontalHeader()->setSectionResizeMode(PAUSE_COLUMN, QHeaderView::ResizeToContents);
    // Tab then moves on to the next control rather than from cell to cell, so the keyboard can
    // leave the table.
    m_pTable->setTabKeyNavigation(false);
    m_pTable->setItemDelegate(new NamedEditorDelegate(m_pTable));
    m_pTable->setMinimumSize(560, 160);
    for (const MonitorSetup& setup : setups)
        AddRow(setup.strText, setup.bPauseOnFail);

    auto* pRows = new QHBoxLayout;
    connect(AddButton(*pRows, QStringLiteral("&Add"), QStringLiteral("addButton")), &QPushButton::clicked, this, [this] {
        AddRow({}, false);
        m_pTable->setCurrentCell(m_pTable->rowCount() - 1, MONITOR_COLUMN);
        m_pTable->setFocus();
        m_pTable->editItem(m_pTable->currentItem());
    });
    connect(AddButton(*pRows, QStringLiteral("&Remove"), QStringLiteral("removeButton")), &QPushButton::clicked, this,
            [this] { m_pTable->removeRow(m_pTable->currentRow()); });
    pRows->addStretch();
    m_pInterval = new QSpinBox;
    m_pInterval->setObjectName(QStringLiteral("intervalSpin"));
    m_pInterval->setRange(100, 60000);
    m_pInterval->setSingleStep(100);
    m_pInterval->setSuffix(QStringLiteral(" ms"));
    // One interval serves the whole list: it is shown from the first setup, and accept writes it
    // to each one. The spin box keeps to its range, so a setup of 50 ms would show as 100 ms.
    m_pInterval->setValue(setups.empty() ? MonitorSetup::kDefaultIntervalMs : setups.front().nIntervalMs);
    auto* pForm = new QFormLayout;
    pForm->addRow(QStringLiteral("Check every"), m_pInterval);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    connect(pButtons, &QDialogButtonBox::accepted, this, &CMonitorsDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CMonitorsDlg::reject);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pHelp);
    pLayout->addWidget(m_pTable);
    pLayout->addLayout(pRows);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);
}

void CMonitorsDlg::AddRow(const QString& strSetup, bool bPause)
{
    const int nRow = m_pTable->rowCount();
    m_pTable->insertRow(nRow);
    m_pTable->setItem(nRow, MONITOR_COLUMN, new QTableWidgetItem(strSetup));
    auto* pPause = new QTableWidgetItem;
    // Without Qt::ItemIsEditable the cell can be ticked but opens no text editor.
    pPause->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    pPause->setCheckState(bPause ? Qt::Checked : Qt::Unchecked);
    m_pTable->setItem(nRow, PAUSE_COLUMN, pPause);
}

void CMonitorsDlg::accept()
{
    std::vector<MonitorSetup> setups;
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow) {
        // The item pointers are used untested, which relies on AddRow giving a row both items. A
        // row that is blank or holds only spaces is skipped and drops out of the result.
        const QString strText = m_pTable->item(nRow, MONITOR_COLUMN)->text().trimmed();
        if (strText.isEmpty())
            continue;
        QString strError;
        std::optional<MonitorSetup> setup = MonitorSetup::Parse(strText, strError);
        // The first text that fails to parse ends the attempt: its row becomes current, the dialog
        // stays open and m_setups is untouched, since the list built so far is local.
        if (!setup) {
            MessageService::Show(QStringLiteral("The monitor %1 does not read: %2").arg(strText, strError));
            m_pTable->setCurrentCell(nRow, MONITOR_COLUMN);
            return;
        }
        setup->nIntervalMs = m_pInterval->value();
        setup->bPauseOnFail = m_pTable->item(nRow, PAUSE_COLUMN)->checkState() == Qt::Checked;
        setups.push_back(*setup);
    }
    m_setups = std::move(setups);
    QDialog::accept();
}
