/*
 * Edits output port 0 of the setting it is given and writes each choice straight into it, so the
 * page holds no values that must be collected later. The phase choice decides which line boxes
 * show and which set of injection bits they stand for. ApplyDetail therefore has to store the
 * detail before ShowLineBoxes reads the bits back. Choices made by the user end in OutputChanged,
 * which also passes on changes from the angle page.
 */
#include "setup/COutputCdnDlg.h"

#include "data/CSettingData.h"
#include "data/SettingChoices.h"
#include "setup/CValueDlg.h"
#include "exec/ChoiceCombo.h"
#include "ui/DialogUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace {

const QString kLinesCaption = QStringLiteral("EUT LINE OUTPUT");

// Returns a reference into the setting, so whatever is written through it changes the caller's
// data at once.
CSettingData::OUTPUT_PORT& CdnPort(CSettingData& setting)
{
    return setting.m_outOutput.m_aopOutputPort[0];
}

QLabel* AddLabel(const QString& strText, QRect rect, QWidget* pParent)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setGeometry(rect);
    return pLabel;
}

} // namespace

COutputCdnDlg::COutputCdnDlg(CSettingData& setting, QWidget* pParent)
    : CChildPage(pParent)
    , m_setting(setting)
{
    setObjectName(QStringLiteral("cdnPage"));
    CreateControls();
    CSettingData::OUTPUT_PORT& port = CdnPort(m_setting);
    // The combo must hold its choices before a stored value can be selected in it. Machine type 17
    // gets the three-phase table.
    FillChoiceCombo(*m_pPhase, m_setting.m_ulMachineType == 17 ? ChoiceTable(kCdnDetailChoicesThreePhase)
                                                               : ChoiceTable(kCdnDetailChoices));
    FillChoiceCombo(*m_pSync, kSyncChoices);
    // A configuration the model does not offer opens, and is stored, as single phase.
    SelectChoice(*m_pPhase, port.m_nDetail);
    // Writes the selected detail back to the port, so the boxes filled next belong to the
    // configuration on show.
    ApplyDetail();
    ShowLineBoxes();
    SelectChoice(*m_pSync, port.m_nSync);
    m_pAnglePage->EnableValues(port.m_nSync != 0);
    // Connected last, so filling and selecting above does not run the handlers.
    connect(m_pPhase, &QComboBox::currentIndexChanged, this, &COutputCdnDlg::OnDetailChanged);
    connect(m_pSync, &QComboBox::currentIndexChanged, this, &COutputCdnDlg::OnSyncChanged);
}

void COutputCdnDlg::CreateControls()
{
    const DialogUnits units(font());
    m_pPhase = AddChoiceCombo(this, AddLabel(QStringLiteral("PHASE"), units.Rect(10, 15, 40, 8), this),
                              QStringLiteral("phaseCombo"), units.Rect(55, 12, 70, 14));
    AddLabel(kLinesCaption, units.Rect(155, 15, 70, 8), this);
    auto* pLines = new QGroupBox(this);
    pLines->setObjectName(QStringLiteral("linesGroup"));
    pLines->setGeometry(units.Rect(225, 0, 150, 30));
    for (int i = 0; i < kLineBoxes; ++i) {
        QCheckBox* pBox = m_apLine[i] = new QCheckBox(pLines);
        pBox->setObjectName(QStringLiteral("lineBox%1").arg(i));
        pBox->setGeometry(units.Rect(5 + 30 * i, 8, 28, 15));
        // The signal is clicked, not toggled: setChecked in ShowLineBoxes does not raise it, so
        // showing the bits never writes them back.
        connect(pBox, &QCheckBox::clicked, this, &COutputCdnDlg::OnLineBox);
    }
    m_pSync = AddChoiceCombo(this, AddLabel(QStringLiteral("LINE SYNC"), units.Rect(10, 41, 40, 8), this),
                             QStringLiteral("syncCombo"), units.Rect(55, 38, 70, 14));
    AddLabel(QStringLiteral("ANGLE"), units.Rect(155, 40, 60, 8), this);
    m_pAnglePage = new CValueDlg(CdnPort(m_setting).m_valAngle, m_setting.m_aRange[CSettingData::RANGE_ANGLE],
                                 QStringLiteral("ANGLE"), this);
    m_pAnglePage->setObjectName(QStringLiteral("anglePage"));
    m_pAnglePage->setGeometry(units.Rect(230, 40, 135, 115));
    connect(m_pAnglePage, &CValueDlg::ValueChanged, this, &COutputCdnDlg::OutputChanged);
}

void COutputCdnDlg::OnDetailChanged()
{
    ApplyDetail();
    ShowLineBoxes();
    emit OutputChanged();
}

// The angle counts only while synchronised; its type can still be chosen.
void COutputCdnDlg::OnSyncChanged()
{
    // Stored as 0 or 1, whatever non-zero value the choice carries.
    const int nSync = SelectedChoice(*m_pSync) != 0 ? 1 : 0;
    CdnPort(m_setting).m_nSync = nSync;
    m_pAnglePage->EnableValues(nSync != 0);
    emit OutputChanged();
}

// Single phase has L1, N and PE on the first three boxes; three phase L1,
// L2, L3, N and PE on all five.
void COutputCdnDlg::ApplyDetail()
{
    const int nDetail = SelectedChoice(*m_pPhase);
    const ChoiceTable names = CdnLineNames(nDetail);
    for (int i = 0; i < kLineBoxes; ++i) {
        const QString strName = ChoiceText(names, i).trimmed();
        m_apLine[i]->setText(strName);
        m_apLine[i]->setAccessibleName(kLinesCaption + u' ' + strName);
        // Without a name for this configuration a box is hidden, not cleared.
        m_apLine[i]->setVisible(!strName.isEmpty());
    }
    CdnPort(m_setting).m_nDetail = nDetail;
}

void COutputCdnDlg::ShowLineBoxes()
{
    // Box i shows bit i: the value 17, bits 0 and 4, checks the first and the last box.
    const uint32_t ulBits = CdnPort(m_setting).InjBits();
    for (int i = 0; i < kLineBoxes; ++i)
        m_apLine[i]->setChecked((ulBits >> i) & 1u);
}

// Hidden boxes keep the state ShowLineBoxes gave them, so their bits stay.
void COutputCdnDlg::OnLineBox()
{
    CSettingData::OUTPUT_PORT& port = CdnPort(m_setting);
    // Starts from the stored bits and changes the lowest five only. With 0x21 stored, clearing the
    // first box leaves 0x20.
    uint32_t ulBits = port.InjBits();
    for (int i = 0; i < kLineBoxes; ++i) {
        if (m_apLine[i]->isChecked())
            ulBits |= 1u << i;
        else
            ulBits &= ~(1u << i);
    }
    // Goes into the slot of the current detail, so the lines of the other configurations stay as
    // they were.
    port.m_aulInjBit[port.m_nDetail] = ulBits;
    emit OutputChanged();
}
