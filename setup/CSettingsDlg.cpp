/*
 * Builds the settings form and writes each change straight into the CSettingData behind
 * m_pSetting, which must stay alive while the dialog is in use. A CSpinEdit asks for a commit or a
 * step; the settings rules apply it to that object and return the set of fields to show again,
 * which ShowFields refreshes. The combos write their choice directly, and the voltage and CDN
 * pages report their changes by signal. All these routes end in ShowExecSummary, so the summary
 * line keeps up with the data.
 */
#include "setup/CSettingsDlg.h"

#include "data/CSettingData.h"
#include "data/SettingChoices.h"
#include "setup/COutputCdnDlg.h"
#include "setup/COutputPulseDlg.h"
#include "setup/CSpinEdit.h"
#include "setup/CValueDlg.h"
#include "exec/ChoiceCombo.h"
#include "ui/AccessibleNames.h"
#include "ui/KeyboardFocusShown.h"
#include "ui/DialogUnits.h"
#include "ui/FormPlacer.h"
#include "ui/ScreenFit.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace {

// The dialog's arrangement, in dialog units.
constexpr int kWidth = 465;
constexpr int kHeight = 399;
// The hosts must clear what lies below them: the voltage page ends at 45 + 115 = 160, above the
// "TEST TIME" label at 165, and the output pages end at 214 + 160 = 374, above the buttons at 380.
const QRect kVoltHost(60, 45, 160, 115);
const QRect kOutputHost(60, 214, 390, 160);

// Ties one SettingField to its edit. Every field below FIELD_COUNT needs an entry in kFields,
// because ShowFields and TypedTexts go through the whole of m_apField and use each pointer
// unchecked. The rectangle covers the edit alone; the spin is added to its right, so 300 + 50 + 10
// ends at 360, just before the unit label at 363.
struct FieldInfo {
    SettingField field;
    const char* name;
    const char* accessibleName;
    QRect edit;
    int nSpinWidth;
};

// In tab order.
const FieldInfo kFields[] = {
    {FIELD_FREQ, "frequencyEdit", "FREQUENCY", {300, 45, 50, 15}, 10},
    {FIELD_PERIOD, "burstPeriodEdit", "BURST PERIOD", {300, 75, 50, 15}, 10},
    {FIELD_PULSE, "pulseEdit", "PULSE", {300, 105, 50, 15}, 10},
    {FIELD_DURA, "burstDurationEdit", "BURST DURATION", {300, 135, 50, 15}, 10},
    {FIELD_HOURS, "testHoursEdit", "TEST TIME h", {60, 175, 25, 15}, 10},
    {FIELD_MINUTES, "testMinutesEdit", "TEST TIME m", {105, 175, 25, 15}, 10},
    {FIELD_SECONDS, "testSecondsEdit", "TEST TIME s", {150, 175, 25, 15}, 10},
};

// The text is also the key by which CreateControls finds the label of a combo, so "POLARITY" and
// "OUTPUT" must each stay unique and spelled as they are looked up there.
struct LabelInfo {
    const char* text;
    QRect rect;
};

const LabelInfo kLabels[] = {
    {"POLARITY", {10, 20, 50, 8}},       {"VOLTAGE", {10, 35, 60, 8}},    {"FREQUENCY", {250, 35, 60, 8}},
    {"kHz", {363, 49, 15, 8}},           {"BURST PERIOD", {250, 65, 80, 8}}, {"ms", {363, 79, 15, 8}},
    {"PULSE", {250, 95, 60, 8}},         {"BURST DURATION", {250, 125, 80, 8}}, {"ms", {363, 139, 15, 8}},
    {"TEST TIME", {10, 165, 60, 8}},     {"h", {96, 179, 10, 8}},         {"m", {141, 179, 10, 8}},
    {"s", {186, 179, 10, 8}},            {"OUTPUT", {10, 200, 50, 8}},
};

const FormPlacer::Picture kPictures[] = {
    {"voltage", {10, 45, 23, 17}},        {"frequency", {250, 45, 35, 17}}, {"burst_period", {250, 75, 30, 17}},
    {"pulse", {250, 105, 22, 17}},        {"burst_duration", {250, 135, 22, 17}}, {"test_time", {10, 175, 17, 16}},
};

} // namespace

CSettingsDlg::CSettingsDlg(CSettingData& setting, QWidget* pParent)
    : QDialog(pParent)
    , m_pSetting(&setting)
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    // The order matters: CreatePages fills the combos made by CreateControls, and ShowAllFields
    // needs the edits, the filled polarity combo and the summary label.
    CreateControls();
    CreatePages();
    ShowAllFields();
    ShowExecSummary();
    AccessibleNames::DescribeValues(*this);
    // Tab still starts at OK, but the dialog opens on its first input.
    m_pPolarity->setFocus();
    KeyboardFocusShown::Install(*this);
    ScreenFit::FitToScreen(*this);
}

// Fields that lose the focus while the dialog goes commit nothing: the
// working copy may be gone by then.
CSettingsDlg::~CSettingsDlg()
{
    // findChildren searches all levels, so this also reaches the fields inside the voltage page,
    // which m_apField does not hold.
    for (CSpinEdit* pField : findChildren<CSpinEdit*>())
        pField->blockSignals(true);
}

// Created in the order of the Tab key: the buttons, the polarity, the
// voltage page, the burst shape, the test time and the outputs.
void CSettingsDlg::CreateControls()
{
    // Dialog units are converted with the font the dialog has at this moment, so the font must be
    // settled before the controls are created.
    const DialogUnits units(font());
    setFixedSize(units.X(kWidth), units.Y(kHeight));
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setObjectName(QStringLiteral("okButton"));
    pOk->setGeometry(units.Rect(345, 380, 50, 14));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pCancel->setObjectName(QStringLiteral("cancelButton"));
    pCancel->setGeometry(units.Rect(400, 380, 50, 14));
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    const FormPlacer form(*this);
    QHash<QString, QLabel*> labels;
    for (const LabelInfo& label : kLabels) {
        QLabel* pLabel = form.AddLabel(QLatin1String(label.text), label.rect);
        // "ms" occurs twice and the later label replaces the earlier one in the hash; that does no
        // harm, as only the labels of the two combos are looked up.
        labels.insert(pLabel->text(), pLabel);
    }
    form.AddPictures(kPictures);

    m_pPolarity = AddChoiceCombo(this, labels.value(QStringLiteral("POLARITY")), QStringLiteral("polarityCombo"),
                                 units.Rect(60, 17, 60, 14));
    // The page works on m_valVolt itself, not on a copy, so a voltage change needs no transfer
    // back, only a new summary.
    m_pVoltPage = new CValueDlg(m_pSetting->m_valVolt, m_pSetting->m_aRange[CSettingData::RANGE_VOLT],
                                QStringLiteral("VOLTAGE"), this);
    m_pVoltPage->setObjectName(QStringLiteral("voltagePage"));
    m_pVoltPage->setGeometry(form.Rect(kVoltHost));
    for (const FieldInfo& info : kFields) {
        auto* pField = m_apField[info.field] =
            new CSpinEdit(QLatin1String(info.name), QLatin1String(info.accessibleName), this);
        const QRect edit = form.Rect(info.edit);
        // QRect::right() is the last pixel inside the rectangle, so the spin starts at right() + 1
        // to touch the edit without overlapping it.
        pField->Place(edit, QRect(edit.right() + 1, edit.y(), units.X(info.nSpinWidth), edit.height()));
        connect(pField, &CSpinEdit::CommitRequested, this, [this, info] { OnCommit(info.field); });
        connect(pField, &CSpinEdit::StepRequested, this, [this, info](bool bUp) { OnStep(info.field, bUp); });
    }
    m_pOutput = AddChoiceCombo(this, labels.value(QStringLiteral("OUTPUT")), QStringLiteral("outputCombo"),
                               units.Rect(60, 197, 60, 14));

    // Its text names what it counts, so a screen reader reads it as it is.
    m_pExecSummary = new QLabel(this);
    m_pExecSummary->setObjectName(QStringLiteral("execSummary"));
    m_pExecSummary->setGeometry(units.Rect(10, 382, 330, 10));
}

void CSettingsDlg::CreatePages()
{
    FillChoiceCombo(*m_pPolarity, kPolarityChoices);
    const FormPlacer form(*this);
    m_pCdnPage = new COutputCdnDlg(*m_pSetting, this);
    m_pCdnPage->setGeometry(form.Rect(kOutputHost));
    m_pPulsePage = new COutputPulseDlg(this);
    m_pPulsePage->setGeometry(form.Rect(kOutputHost));
    FillChoiceCombo(*m_pOutput, kOutputPortChoices);
    // The stored port is selected before the signals are connected below, so opening the dialog
    // does not run OnOutputPort. ShowOutputPage is therefore called by hand.
    SelectChoice(*m_pOutput, m_pSetting->m_outOutput.m_nOutputPort);
    ShowOutputPage();

    connect(m_pPolarity, &QComboBox::currentIndexChanged, this, &CSettingsDlg::OnPolarity);
    connect(m_pOutput, &QComboBox::currentIndexChanged, this, &CSettingsDlg::OnOutputPort);
    connect(m_pVoltPage, &CValueDlg::ValueChanged, this, &CSettingsDlg::ShowExecSummary);
    connect(m_pCdnPage, &COutputCdnDlg::OutputChanged, this, &CSettingsDlg::ShowExecSummary);
}

// A polarity stored as neither bit opens as "+/-" and is stored so.
void CSettingsDlg::ShowAllFields()
{
    // The polarity combo is already connected, so a changed index runs OnPolarity at this point,
    // and that needs m_pExecSummary to exist.
    SelectChoice(*m_pPolarity, PolarityChoice(m_pSetting->m_ulPola));
    m_pSetting->m_ulPola = PolarityBits(SelectedChoice(*m_pPolarity));
    ShowFields(FieldSet().set());
}

void CSettingsDlg::ShowFields(FieldSet fields)
{
    // Fields outside the set keep their text and, if typed in, stay pending until their own
    // commit.
    for (int i = 0; i < FIELD_COUNT; ++i) {
        if (fields.test(i))
            m_apField[i]->ShowText(ShowSettingField(*m_pSetting, SettingField(i)));
    }
}

FieldTexts CSettingsDlg::TypedTexts() const
{
    FieldTexts texts;
    for (int i = 0; i < FIELD_COUNT; ++i)
        texts[i] = m_apField[i]->Text();
    return texts;
}

void CSettingsDlg::OnCommit(SettingField field)
{
    // The rules receive the texts of all fields, not just the committed one, and may change
    // several; the set they return names those to show again.
    ShowFields(CommitSettingField(*m_pSetting, field, TypedTexts()));
    ShowExecSummary();
}

void CSettingsDlg::OnStep(SettingField field, bool bUp)
{
    // No texts are passed, because CSpinEdit commits every pending field of the window before it
    // emits StepRequested, so the step starts from stored values.
    ShowFields(StepSettingField(*m_pSetting, field, bUp));
    ShowExecSummary();
}

void CSettingsDlg::OnPolarity()
{
    m_pSetting->m_ulPola = PolarityBits(SelectedChoice(*m_pPolarity));
    ShowExecSummary();
}

// The port chosen is the port the steps run on.
void CSettingsDlg::OnOutputPort()
{
    m_pSetting->m_outOutput.m_nOutputPort = SelectedChoice(*m_pOutput);
    ShowOutputPage();
    ShowExecSummary();
}

void CSettingsDlg::ShowOutputPage()
{
    // Both pages occupy kOutputHost, so exactly one may be visible: the CDN page for port 0, the
    // pulse page for any other choice.
    const bool bCdn = SelectedChoice(*m_pOutput) == 0;
    m_pCdnPage->setVisible(bCdn);
    m_pPulsePage->setVisible(!bCdn);
}

void CSettingsDlg::ShowExecSummary()
{
    m_pExecSummary->setText(ExecSummaryText(*m_pSetting));
}

void CSettingsDlg::accept()
{
    // Pressing Enter ends the dialog without the focus leaving the edit, so the usual commit on
    // leaving has not happened and the last typed value would be lost.
    for (CSpinEdit* pField : findChildren<CSpinEdit*>())
        pField->CommitPending();
    QDialog::accept();
}
