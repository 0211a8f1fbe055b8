/*
 * Edits one port of a test plan through a reference, so changes land in the caller's object even
 * before OK. A new kind, level or frequency rebuilds the setting, while the voltage, the time and
 * the settings dialog alter the existing one. After such a change ShowSetting refreshes the
 * voltage, time, coupling and deviations from the port. Name, criterion, notes and monitors reach
 * the port only in accept, which keeps the dialog open when a monitor does not parse or the plan
 * reports a problem.
 */
#include "setup/CPlanPortDlg.h"

#include "data/Sentence.h"
#include "exec/ChoiceCombo.h"
#include "run/MonitorSetup.h"
#include "setup/CSettingsDlg.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

using namespace BurstPresets;

// The numbers are the enum values themselves, as OnPresetChanged casts the selected number
// straight back to the enum.
constexpr ChoiceItem kKindChoices[] = {
    {"AC power", int(PortKind::AcPower)},
    {"DC power", int(PortKind::DcPower)},
    {"protective earth", int(PortKind::ProtectiveEarth)},
    {"signal/control", int(PortKind::Signal)},
};
constexpr ChoiceItem kLevelChoices[] = {
    {"1", int(Level::L1)}, {"2", int(Level::L2)}, {"3", int(Level::L3)}, {"4", int(Level::L4)}, {"X", int(Level::X)},
};
constexpr ChoiceItem kFrequencyChoices[] = {
    {"5 kHz", int(Frequency::kHz5)},
    {"100 kHz", int(Frequency::kHz100)},
};
// 9 h 59 min 59 s, which is 32400 + 3540 + 59 = 35999 seconds.
constexpr int kMaxSecondsPerPolarity = 9 * 3600 + 59 * 60 + 59;

// Selects the stored value before returning, so a handler connected afterwards does not see it as
// a change. The combo has no parent here; the dialog takes it over when the form joins its layout.
QComboBox* AddCombo(QFormLayout& form, const QString& strLabel, ChoiceTable choices, int nSelected,
                    const QString& strName)
{
    auto* pCombo = new QComboBox;
    pCombo->setObjectName(strName);
    pCombo->setAccessibleName(strLabel);
    FillChoiceCombo(*pCombo, choices);
    SelectChoice(*pCombo, nSelected);
    form.addRow(strLabel, pCombo);
    return pCombo;
}

} // namespace

CPlanPortDlg::CPlanPortDlg(PlanPort& port, const TestPlan& plan, int nIndex, QWidget* pParent)
    : QDialog(pParent)
    , m_port(port)
    , m_plan(plan)
    , m_nIndex(nIndex)
{
    setObjectName(QStringLiteral("planPortDialog"));
    setWindowTitle(nIndex < 0 ? QStringLiteral("Add Port") : QStringLiteral("Edit Port"));
    CreateControls();
    // Fills voltage, time, coupling and deviations, which CreateControls leaves without the port's
    // values.
    ShowSetting();
}

void CPlanPortDlg::CreateControls()
{
    auto* pForm = new QFormLayout;
    m_pName = new QLineEdit(m_port.m_strName);
    m_pName->setObjectName(QStringLiteral("portName"));
    m_pName->setAccessibleName(QStringLiteral("Port"));
    pForm->addRow(QStringLiteral("Port"), m_pName);
    m_pKind = AddCombo(*pForm, QStringLiteral("Kind"), kKindChoices, int(m_port.m_nKind), QStringLiteral("portKind"));
    m_pLevel = AddCombo(*pForm, QStringLiteral("Level"), kLevelChoices, int(m_port.m_nLevel), QStringLiteral("portLevel"));
    m_pFrequency = AddCombo(*pForm, QStringLiteral("Repetition frequency"), kFrequencyChoices,
                            int(m_port.m_nFrequency), QStringLiteral("portFrequency"));
    m_pCriterion = AddCombo(*pForm, QStringLiteral("Required criterion"), PerformanceCriteria::kCriterionChoices,
                            int(m_port.m_nCriterion), QStringLiteral("portCriterion"));
    m_pKiloVolts = new QLineEdit;
    m_pKiloVolts->setObjectName(QStringLiteral("portKiloVolts"));
    m_pKiloVolts->setAccessibleName(QStringLiteral("Voltage kV"));
    pForm->addRow(QStringLiteral("Voltage [kV]"), m_pKiloVolts);
    m_pTime = new QSpinBox;
    m_pTime->setObjectName(QStringLiteral("portTime"));
    m_pTime->setAccessibleName(QStringLiteral("Time per polarity s"));
    // Must come before valueChanged is connected: it lifts the spin box from 0 to 1, and OnTime
    // would store that 1 as the port's time.
    m_pTime->setRange(1, kMaxSecondsPerPolarity);
    pForm->addRow(QStringLiteral("Time per polarity [s]"), m_pTime);
    m_pCoupling = new QLabel;
    m_pCoupling->setObjectName(QStringLiteral("portCoupling"));
    pForm->addRow(QStringLiteral("Coupling"), m_pCoupling);
    m_pNotes = new QLineEdit(m_port.m_strNotes);
    m_pNotes->setObjectName(QStringLiteral("portNotes"));
    m_pNotes->setAccessibleName(QStringLiteral("Notes"));
    pForm->addRow(QStringLiteral("Notes"), m_pNotes);
    m_pMonitors = new QPlainTextEdit(m_port.m_monitors.join(u'\n'));
    m_pMonitors->setObjectName(QStringLiteral("portMonitors"));
    m_pMonitors->setAccessibleName(QStringLiteral("Monitors of the EUT"));
    m_pMonitors->setPlaceholderText(QStringLiteral("the program's; or one a line: tcp:HOST:PORT, cmd:PROGRAM ARGS, "
                                                   "serial:DEVICE:BAUD:PATTERN"));
    m_pMonitors->setTabChangesFocus(true);
    m_pMonitors->setFixedHeight(m_pMonitors->fontMetrics().lineSpacing() * 4);
    pForm->addRow(QStringLiteral("Monitors of the EUT"), m_pMonitors);
    m_pDeviations = new QLabel;
    m_pDeviations->setObjectName(QStringLiteral("portDeviations"));
    m_pDeviations->setWordWrap(true);
    pForm->addRow(QStringLiteral("Deviations"), m_pDeviations);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // With the action role a click neither accepts nor rejects, so the dialog stays open behind
    // the settings.
    QPushButton* pSettings = pButtons->addButton(QStringLiteral("Settings..."), QDialogButtonBox::ActionRole);
    pSettings->setObjectName(QStringLiteral("portSettings"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(pButtons);

    // Connected after the combos show the port's values. Otherwise opening the dialog would
    // rebuild the setting and lose its deviations.
    for (QComboBox* pCombo : {m_pKind, m_pLevel, m_pFrequency})
        connect(pCombo, &QComboBox::currentIndexChanged, this, &CPlanPortDlg::OnPresetChanged);
    // Comes on Enter or when the field loses the focus, so a half-typed number is not taken.
    connect(m_pKiloVolts, &QLineEdit::editingFinished, this, &CPlanPortDlg::OnVoltage);
    connect(m_pTime, &QSpinBox::valueChanged, this, &CPlanPortDlg::OnTime);
    connect(pSettings, &QPushButton::clicked, this, &CPlanPortDlg::OnSettings);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CPlanPortDlg::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CPlanPortDlg::reject);
}

// A preset is a starting point: choosing one makes the setting anew, a
// level X keeping the voltage it had.
void CPlanPortDlg::OnPresetChanged()
{
    m_port.m_nKind = PortKind(SelectedChoice(*m_pKind));
    m_port.m_nLevel = Level(SelectedChoice(*m_pLevel));
    m_port.m_nFrequency = Frequency(SelectedChoice(*m_pFrequency));
    // The old voltage is read as an argument before the assignment replaces the whole setting,
    // including any time or other value edited by hand.
    m_port.m_setting = MakeSetting(m_plan.m_ulMachineType, m_port.m_nKind, m_port.m_nLevel, m_port.m_nFrequency,
                                   m_port.m_setting.m_valVolt.m_lValue);
    ShowSetting();
}

void CPlanPortDlg::OnVoltage()
{
    bool bNumber = false;
    const double dKiloVolts = m_pKiloVolts->text().toDouble(&bNumber);
    // The field is in kilovolts with a decimal point, the setting in volts: "2.2" is stored as
    // 2200. Text that is no number, or not between 0 and 100, changes nothing, and ShowSetting
    // puts the stored voltage back.
    if (bNumber && dKiloVolts > 0 && dKiloVolts < 100) {
        m_port.m_setting.m_valVolt.m_nValueType = CSettingData::VALUE_FIX;
        // Rounded, not cut off, because a decimal fraction times 1000 can come out just below the
        // whole number.
        m_port.m_setting.m_valVolt.m_lValue = int32_t(std::lround(dKiloVolts * 1000));
    }
    ShowSetting();
}

void CPlanPortDlg::OnTime(int nSeconds)
{
    if (nSeconds == m_port.m_setting.m_lTestTime)
        return;
    m_port.m_setting.m_lTestTime = nSeconds;
    ShowSetting();
}

void CPlanPortDlg::OnSettings()
{
    // The settings dialog works on a copy, so cancelling it leaves the port's setting alone.
    CSettingData setting = m_port.m_setting;
    CSettingsDlg dialog(setting, this);
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return;
    m_port.m_setting = setting;
    ShowSetting();
}

// Only copies from the port to the form. Setting the voltage text does not raise editingFinished,
// so OnVoltage is not called again from here.
void CPlanPortDlg::ShowSetting()
{
    const CSettingData& s = m_port.m_setting;
    m_pKiloVolts->setText(KiloVoltText(s.m_valVolt.m_lValue));
    // Holds back valueChanged until the end of the function; otherwise setValue would call OnTime
    // while the form is being filled.
    const QSignalBlocker blocker(m_pTime);
    m_pTime->setValue(s.m_lTestTime);
    m_pCoupling->setText(CouplingText(CouplingOf(s)));
    const QStringList deviations = m_port.Deviations();
    m_pDeviations->setText(deviations.isEmpty() ? QStringLiteral("none") : deviations.join(u'\n'));
}

void CPlanPortDlg::accept()
{
    // Takes a voltage that is still being typed, for which editingFinished may not have come yet.
    OnVoltage();
    m_port.m_strName = m_pName->text().trimmed();
    m_port.m_nCriterion = PerformanceCriteria::Criterion(SelectedChoice(*m_pCriterion));
    m_port.m_strNotes = m_pNotes->text();
    if (!TakeMonitors())
        return;
    // The port already carries the new values here. A refusal does not undo them; the user
    // corrects them in the open dialog or cancels.
    if (const QString strProblem = m_plan.PortProblem(m_port, m_nIndex); !strProblem.isEmpty()) {
        MessageService::Show(Sentence(QStringLiteral("The port cannot be taken: %1").arg(strProblem)));
        return;
    }
    QDialog::accept();
}

bool CPlanPortDlg::TakeMonitors()
{
    // Collected apart from the port, so its monitors are replaced only when every line parses. The
    // first bad line ends the check.
    QStringList monitors;
    for (const QString& strLine : m_pMonitors->toPlainText().split(u'\n')) {
        const QString strText = strLine.trimmed();
        QString strError;
        // Blank lines are skipped: two monitors with an empty line between them give a list of
        // two, and an empty field gives an empty list.
        if (strText.isEmpty())
            continue;
        if (!MonitorSetup::Parse(strText, strError)) {
            MessageService::Show(Sentence(QStringLiteral("The monitor %1 does not read: %2").arg(strText, strError)));
            return false;
        }
        monitors.append(strText);
    }
    m_port.m_monitors = monitors;
    return true;
}
