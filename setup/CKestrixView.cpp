/*
 * Shows the document's setting as a scrollable form with a step list, and opens the settings and
 * test dialogs from it. CreateForm builds the widgets from the tables below with placeholder
 * texts; OnInitialUpdate then gives the list its model and fills in real values, and OnUpdate
 * repeats the filling after a change. The view keeps no copy of the setting: it reads the document
 * each time. Resizing stretches the list and the form, but never the form below its template size.
 */
#include "setup/CKestrixView.h"

#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "data/MachineType.h"
#include "exec/CExecDlg.h"
#include "exec/RestoreOffer.h"
#include "exec/RunServices.h"
#include "exec/StepListModel.h"
#include "setup/CSettingsDlg.h"
#include "ui/ModalRunner.h"
#include "ui/FormPlacer.h"
#include "ui/RowListView.h"
#include "ui/ValueLabel.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

namespace {

// The form's size, and where its parts sit, in dialog units.
constexpr int kFormWidth = 415;
constexpr int kFormHeight = 361;
// The right margin equals the left: 415 - (10 + 395) = 10. OnSize keeps to this margin when it
// stretches the list.
const QRect kStepListRect(10, 190, 395, 100);

// The accessible names hold %1 where the value goes.
struct SummaryField {
    // Passed to GetItemText and also the key in m_valueFields, so no two rows may share an item.
    int item;
    const char* name;
    const char* accessibleName;
    // Shown from CreateForm until the first ShowSettingSummary.
    const char* placeholder;
    QRect rect;
    // The horizontal part only; CreateForm adds the alignment to the top.
    Qt::Alignment alignment;
};

// In the order ShowSettingSummary writes them.
const SummaryField kSummaryFields[] = {
    {ITEM_POLARITY, "polarityValue", "POLARITY %1", "+", {75, 20, 15, 8}, Qt::AlignLeft},
    {ITEM_VOLTAGE, "voltageValue", "VOLTAGE %1 V", "VOLT", {75, 45, 125, 20}, Qt::AlignLeft},
    {ITEM_TEST_HOUR, "testHoursValue", "TEST TIME %1 h", "9", {70, 80, 10, 8}, Qt::AlignRight},
    {ITEM_TEST_MIN, "testMinutesValue", "TEST TIME %1 m", "59", {100, 80, 10, 8}, Qt::AlignRight},
    {ITEM_TEST_SEC, "testSecondsValue", "TEST TIME %1 s", "59", {125, 80, 10, 8}, Qt::AlignRight},
    {ITEM_FREQUENCY, "frequencyValue", "FREQUENCY %1 kHz", "FREQ", {270, 45, 35, 8}, Qt::AlignLeft},
    {ITEM_PULSE, "pulseValue", "PULSE %1", "PULSE", {75, 115, 35, 8}, Qt::AlignLeft},
    {ITEM_BURST_DURA, "burstDurationValue", "BURST DURATION %1 ms", "DURA", {270, 115, 35, 8}, Qt::AlignLeft},
    {ITEM_BURST_PERIOD, "burstPeriodValue", "BURST PERIOD %1 ms", "PERIOD", {270, 80, 35, 8}, Qt::AlignLeft},
    {ITEM_OUTPUT_PORT, "outputPortValue", "OUTPUT %1", "OUTPUT PORT", {270, 145, 70, 8}, Qt::AlignLeft},
    {ITEM_OUTPUT_LINES, "outputLinesValue", "PHASE %1", "OUTPUT DETAIL", {270, 155, 70, 8}, Qt::AlignLeft},
    {ITEM_INJ, "injectionValue", "EUT LINE %1", "INJ", {270, 165, 70, 8}, Qt::AlignLeft},
    {ITEM_SYNC, "syncValue", "LINE SYNC %1", "SYNC", {75, 145, 70, 8}, Qt::AlignLeft},
    {ITEM_ANGLE, "angleValue", "ANGLE %1 deg.", "ANGLE", {75, 155, 125, 20}, Qt::AlignLeft},
};

const FormPlacer::Caption kSummaryLabels[] = {
    {"POLARITY", {25, 20, 40, 8}, false},        {"VOLTAGE", {25, 35, 35, 8}, false},
    {"[V]", {60, 35, 20, 8}, true},              {"FREQUENCY", {220, 35, 40, 8}, false},
    {"[kHz]", {264, 35, 20, 8}, true},           {"BURST PERIOD", {220, 70, 50, 8}, false},
    {"[ms]", {270, 70, 20, 8}, true},            {"TEST TIME", {25, 70, 60, 8}, false},
    {"h", {85, 80, 8, 8}, false},                {"m", {113, 80, 8, 8}, false},
    {"s", {140, 80, 8, 8}, false},               {"PULSE", {25, 105, 60, 8}, false},
    {"BURST DURATION", {220, 105, 60, 8}, false}, {"[ms]", {280, 105, 20, 8}, true},
    {"LINE SYNC", {25, 145, 45, 8}, false},      {"ANGLE [deg.]", {25, 155, 45, 8}, false},
    {"OUTPUT", {220, 145, 45, 8}, false},        {"PHASE", {220, 155, 45, 8}, false},
    {"EUT LINE", {220, 165, 45, 8}, false},
};

const FormPlacer::Picture kSummaryPictures[] = {
    {"voltage", {25, 45, 23, 20}},      {"frequency", {220, 46, 30, 15}},      {"burst_period", {220, 80, 30, 17}},
    {"test_time", {25, 80, 14, 15}},    {"pulse", {26, 115, 22, 17}},          {"burst_duration", {220, 115, 22, 17}},
};

// Widths in fortieths of the list's width.
constexpr StepListModel::Column kStepColumns[] = {
    {"Step", Qt::AlignRight, 0, 5},
    {"Voltage [V]", Qt::AlignRight, ITEM_VOLTAGE, 6},
    {"Polarity", Qt::AlignHCenter, ITEM_POLARITY, 5},
    {"Angle [deg]", Qt::AlignRight, ITEM_ANGLE, 5},
};

} // namespace

CKestrixView::CKestrixView(CKestrixDoc& doc, const RunServices& run, QWidget* pParent)
    : QScrollArea(pParent)
    , m_doc(doc)
    , m_run(run)
{
    setObjectName(QStringLiteral("kestrixView"));
    setFrameShape(QFrame::NoFrame);
    // The form's size is set by OnSize; a resizable scroll area would set it as well.
    setWidgetResizable(false);
    CreateForm();
}

void CKestrixView::CreateForm()
{
    // Made without a parent; setWidget at the end of CreateForm hands it to the scroll area, which
    // then owns it.
    m_pForm = new QWidget;
    m_pForm->setObjectName(QStringLiteral("settingForm"));
    const FormPlacer form(*m_pForm);
    // In pixels, converted from dialog units: the preferred size of the view and the least size
    // OnSize gives the form.
    m_templateSize = QSize(form.Units().X(kFormWidth), form.Units().Y(kFormHeight));
    m_pForm->resize(m_templateSize);

    auto* pTest = new QPushButton(QStringLiteral("&Test..."), m_pForm);
    form.Place(pTest, {335, 5, 70, 30}, QStringLiteral("testButton"));
    m_pSettingsButton = new QPushButton(QStringLiteral("&Settings..."), m_pForm);
    form.Place(m_pSettingsButton, {335, 40, 70, 20}, QStringLiteral("settingsButton"));
    connect(pTest, &QPushButton::clicked, this, &CKestrixView::OnTestButton);
    connect(m_pSettingsButton, &QPushButton::clicked, this, &CKestrixView::OnSettingsButton);

    m_pModelName = form.AddLabel(QStringLiteral("TYPE"), {10, 5, 70, 8}, QStringLiteral("modelName"));
    QFont bold = m_pModelName->font();
    bold.setBold(true);
    m_pModelName->setFont(bold);
    // Wider than the 70 units it was placed with, to leave room for a longer name in bold.
    m_pModelName->setMinimumWidth(form.Units().X(120));
    form.AddCaptions(kSummaryLabels);
    form.AddPictures(kSummaryPictures);
    for (const SummaryField& field : kSummaryFields) {
        ValueLabel* pValue = form.AddValueLabel(QLatin1String(field.accessibleName), field.rect, QLatin1String(field.name));
        pValue->ShowValue(QLatin1String(field.placeholder));
        pValue->setAlignment(field.alignment | Qt::AlignTop);
        // A height of 8 units is one line, so just the taller fields wrap: voltage and angle, both
        // 20 high.
        pValue->setWordWrap(field.rect.height() > 8);
        pValue->setMinimumWidth(pValue->width());
        m_valueFields.insert(field.item, pValue);
    }

    m_pStepList = new RowListView(m_pForm);
    form.Place(m_pStepList, kStepListRect, QStringLiteral("stepList"));
    m_pStepList->setAccessibleName(QStringLiteral("Steps"));
    // The list view gets this model only in InitStepList; until then OnSize leaves the layout
    // alone.
    m_pStepModel = new StepListModel(m_doc.m_listExecData, kStepColumns, this);
    setWidget(m_pForm);
}

QSize CKestrixView::sizeHint() const
{
    return m_templateSize;
}

void CKestrixView::OnInitialUpdate()
{
    m_pModelName->setText(MachineType::DisplayName(static_cast<int>(m_doc.m_Setting.m_ulMachineType)));
    // Must come before OnUpdate: FillStepList selects a row by an index of the model, which a view
    // accepts only from the model it shows.
    InitStepList();
    OnUpdate();
}

void CKestrixView::OnUpdate()
{
    ShowSettingSummary(m_doc.m_Setting);
    FillStepList();
}

void CKestrixView::ShowSettingSummary(const CSettingData& setting)
{
    for (const SummaryField& field : kSummaryFields) {
        // Always found, as CreateForm filled the map from this same table.
        ValueLabel* pValue = m_valueFields.value(field.item);
        pValue->ShowValue(setting.GetItemText(field.item));
        FormPlacer::FitWidth(pValue);
    }
}

void CKestrixView::InitStepList()
{
    // 40 is the unit of the widths in kStepColumns: the voltage column takes 6/40 of the list, all
    // four together 5 + 6 + 5 + 5 = 21/40.
    m_pStepList->SetUp(*m_pStepModel, m_pStepModel->WidthShares(), 40);
}

void CKestrixView::FillStepList()
{
    m_pStepModel->Reload();
    // An empty list has no row to select. Otherwise each refill puts the selection back on the
    // first step.
    if (m_pStepModel->rowCount() > 0) {
        m_pStepList->setCurrentIndex(m_pStepModel->index(0, 0));
        m_pStepList->scrollToTop();
    }
}

void CKestrixView::resizeEvent(QResizeEvent* pEvent)
{
    QScrollArea::resizeEvent(pEvent);
    // The viewport's size, not the event's, since frame and scroll bars take their share of the
    // latter.
    OnSize(viewport()->size());
}

// The list keeps its top-left corner and leaves its left margin free on the
// right and below, unless the window is too narrow for the buttons.
void CKestrixView::OnSize(QSize client)
{
    if (client.isEmpty() || !m_pStepList->model())
        return;
    const QRect button = m_pSettingsButton->geometry();
    QRect list = m_pStepList->geometry();
    // In pixels, with the list at x = 20 and the button ending at 810, a client 790 wide fails the
    // test and the list keeps its last size; at 791 it becomes 791 - 2 * 20 = 751 wide.
    if (button.x() + button.width() < list.x() + client.width()) {
        // The height stops at 0 when the client ends above the list: a list at y = 380 in a client
        // 700 high gets 700 - 380 - 20 = 300, in one 390 high it gets 0.
        list.setSize(QSize(client.width() - 2 * list.x(), std::max(0, client.height() - list.y() - list.x())));
        m_pStepList->setGeometry(list);
    }
    const int nMargin = list.x();
    // The form fills the client but always holds the template and the list with its margin; where
    // that exceeds the viewport, the scroll area lets the user scroll.
    m_pForm->resize(std::max({client.width(), m_templateSize.width(), list.x() + list.width() + nMargin}),
                    std::max({client.height(), m_templateSize.height(), list.y() + list.height() + nMargin}));
}

// A run always starts from freshly made steps: judgements of an earlier run
// are gone, unless the operator goes on from an unfinished one.
void CKestrixView::OnTestButton()
{
    // Comes before the offer, so the new steps cannot replace what a resumed run brings back. The
    // list is refilled after both.
    m_doc.MakeExecList();
    const std::optional<KeptRun> restored = RestoreOffer::AtTest(m_doc, m_run.journals);
    FillStepList();
    // The dialog gets a pointer into restored, or null for a fresh run. As restored is declared
    // first, it outlives the dialog.
    CExecDlg dialog(m_doc, m_run, this, {}, restored ? &*restored : nullptr);
    ModalRunner::Run(dialog);
}

// The dialog edits a working copy; only OK with a change hands it to the
// document, which is then modified.
void CKestrixView::OnSettingsButton()
{
    CSettingData setting = m_doc.m_Setting;
    CSettingsDlg dialog(setting, this);
    if (ModalRunner::Run(dialog) != QDialog::Accepted || setting == m_doc.m_Setting)
        return;
    // The document must have the new setting before OnUpdate, which reads it from there; the
    // signal goes out last, when the view already shows the change.
    m_doc.SetSetting(setting);
    OnUpdate();
    emit SettingChanged();
}
