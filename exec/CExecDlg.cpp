/*
 * Lets an operator run the steps of a test setting, follow them on the screen and judge them. Most
 * buttons go to the sequencer, whose view ShowView paints back into the controls; results,
 * comments and the criterion go to the run record, whose signals refresh the step list. Before
 * such a change is written, the audit panel is asked for the person who makes it. Reports are
 * written by a job that ends later, through its Finished signal. Closing also waits for an answer:
 * the sequencer is first asked whether the test is running.
 */
#include "exec/CExecDlg.h"

#include "data/CKestrixDoc.h"
#include "data/ItemText.h"
#include "exec/CJudgeDlg.h"
#include "exec/CMonitorsDlg.h"
#include "exec/ChoiceCombo.h"
#include "exec/MonitorStore.h"
#include "exec/ObservationPanel.h"
#include "records/JournalFolder.h"
#include "records/JournalRecords.h"
#include "records/KeptRun.h"
#include "report/ReportFolder.h"
#include "exec/ReportStart.h"
#include "exec/CRunAuditPanel.h"
#include "report/ReportJob.h"
#include "exec/RunServices.h"
#include "exec/StepListModel.h"
#include "lab/BurstPresets.h"
#include "ui/AccessibleNames.h"
#include "ui/Announcer.h"
#include "ui/FormPlacer.h"
#include "ui/RowListView.h"
#include "ui/ScreenFit.h"
#include "ui/ValueLabel.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kIconSize = 32;
constexpr int kReportProgressDelayMs = 300;

// Widths in eightieths of the list's width; the rest of the row stays
// empty. The step number takes 10, not 8: six digits fit.
constexpr StepListModel::Column kStepColumns[] = {
    {"Step", Qt::AlignRight, 0, 10},
    {"Voltage [V]", Qt::AlignRight, ITEM_VOLTAGE, 9},
    {"Polarity", Qt::AlignHCenter, ITEM_POLARITY, 8},
    {"Angle [deg]", Qt::AlignRight, ITEM_ANGLE, 11},
    {"Result", Qt::AlignHCenter, ITEM_RESULT, 8},
    {"Comment", Qt::AlignLeft, ITEM_COMMENT, 14},
};

const FormPlacer::Caption kCaptions[] = {
    {"Step No.", {10, 10, 45, 10}},        {"/", {86, 10, 8, 10}},
    {"TEST TIME", {20, 130, 45, 10}},      {"h", {110, 130, 8, 10}},
    {"m", {145, 130, 8, 10}},              {"s", {180, 130, 8, 10}},
    {"REMAINING TIME", {275, 130, 60, 10}}, {"h", {365, 130, 8, 10}},
    {"m", {400, 130, 8, 10}},              {"s", {435, 130, 8, 10}},
    {"PULSE", {20, 30, 60, 8}},            {"FREQUENCY", {200, 30, 40, 8}},
    {"[kHz]", {244, 30, 20, 8}, true},     {"BURST PERIOD", {200, 60, 50, 8}},
    {"[ms]", {250, 60, 20, 8}, true},      {"BURST DURATION", {200, 90, 60, 8}},
    {"[ms]", {260, 90, 20, 8}, true},      {"OUTPUT", {20, 80, 45, 8}},
    {"PHASE", {20, 90, 45, 8}},            {"EUT LINE", {20, 100, 45, 8}},
    {"LINE SYNC", {20, 110, 45, 8}},
};

const FormPlacer::Picture kPictures[] = {
    {"pulse", {21, 40, 22, 17}},
    {"frequency", {200, 41, 30, 15}},
    {"burst_period", {200, 70, 30, 17}},
    {"burst_duration", {200, 100, 22, 17}},
};

// The accessible names hold %1 where the value goes.
struct SettingField {
    int nItem;
    const char* name;
    const char* accessibleName;
    QRect rect;
};

// The item number is also the key in m_settingFields: CreateControls stores each label under it
// and ShowSettingHeader fetches it again. An item listed twice would push the first label out of
// the map, and that label would keep no value.
const SettingField kSettingFields[] = {
    {ITEM_PULSE, "pulseValue", "PULSE %1", {70, 40, 35, 8}},
    {ITEM_FREQUENCY, "frequencyValue", "FREQUENCY %1 kHz", {250, 40, 35, 8}},
    {ITEM_BURST_PERIOD, "burstPeriodValue", "BURST PERIOD %1 ms", {250, 70, 35, 8}},
    {ITEM_BURST_DURA, "burstDurationValue", "BURST DURATION %1 ms", {250, 100, 35, 8}},
    {ITEM_OUTPUT_PORT, "outputPortValue", "OUTPUT %1", {70, 80, 70, 8}},
    {ITEM_OUTPUT_LINES, "outputLinesValue", "PHASE %1", {70, 90, 70, 8}},
    {ITEM_INJ, "injectionValue", "EUT LINE %1", {70, 100, 70, 8}},
    {ITEM_SYNC, "syncValue", "LINE SYNC %1", {70, 110, 70, 8}},
};

struct TimeField {
    const char* name;
    const char* accessibleName;
    QRect rect;
};

// Hours, minutes and seconds must stay in this order, here and in the table below: AddTimeFields
// stores the labels by position, and ShowTimes reads places 0, 1 and 2 back.
const TimeField kTestTimeFields[] = {
    {"testHours", "TEST TIME %1 h", {85, 130, 20, 10}},
    {"testMinutes", "TEST TIME %1 m", {120, 130, 20, 10}},
    {"testSeconds", "TEST TIME %1 s", {155, 130, 20, 10}},
};

const TimeField kRemainingTimeFields[] = {
    {"remainingHours", "REMAINING TIME %1 h", {340, 130, 20, 10}},
    {"remainingMinutes", "REMAINING TIME %1 m", {375, 130, 20, 10}},
    {"remainingSeconds", "REMAINING TIME %1 s", {410, 130, 20, 10}},
};

QPushButton* AddButton(const FormPlacer& form, QWidget* pParent, const QString& strText, QRect rectUnits,
                       const QString& strName)
{
    auto* pButton = new QPushButton(strText, pParent);
    form.Place(pButton, rectUnits, strName);
    return pButton;
}

void AddTimeFields(const FormPlacer& form, std::span<const TimeField> fields, ValueLabel** ppLabels)
{
    // ppLabels must point to at least as many places as there are fields, three for either table;
    // the count is not passed on.
    for (const TimeField& field : fields) {
        ValueLabel* pLabel = form.AddValueLabel(QLatin1String(field.accessibleName), field.rect, QLatin1String(field.name));
        pLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
        *ppLabels++ = pLabel;
    }
}

// The run's buttons, each with a key of its own.
struct RunButton {
    const char* text;
    const char* icon;
    QRect rect;
    const char* name;
    QKeyCombination key;
};

// LINE ON has L and START has S, so LINE OFF goes by F and STOP by T. Two shortcuts on the same
// key in one window are ambiguous to Qt, and neither would send activated.
constexpr RunButton kLineOnButton = {"LINE ON", "line_on", {335, 45, 50, 30}, "lineOnButton", Qt::ALT | Qt::Key_L};
constexpr RunButton kLineOffButton = {"LINE OFF", "line_off", {390, 45, 50, 30}, "lineOffButton", Qt::ALT | Qt::Key_F};
constexpr RunButton kStartButton = {"START", "play", {335, 90, 50, 30}, "startButton", Qt::ALT | Qt::Key_S};
constexpr RunButton kStopButton = {"STOP", "stop", {390, 90, 50, 30}, "stopButton", Qt::ALT | Qt::Key_T};

void NameRunButton(QPushButton* pButton, const QString& strName, QKeyCombination key)
{
    // ShowView calls this again whenever START turns into PAUSE or back: the name changes, the key
    // stays. The tip then reads, for example, "PAUSE (Alt+S)".
    const QString strKey = QKeySequence(key).toString(QKeySequence::NativeText);
    AccessibleNames::SetName(*pButton, strName);
    AccessibleNames::SetDescription(*pButton, strKey);
    pButton->setToolTip(QStringLiteral("%1 (%2)").arg(strName, strKey));
}

// The run's buttons show only their icons; their names are for tips and
// screen readers. Enter and Space do not press LINE ON and START, so a key
// held down never brings on the high voltage; their keys of their own are
// chords, which do not repeat.
QPushButton* AddRunButton(QDialog& dialog, const RunButton& button)
{
    auto* pButton = AddButton(FormPlacer(dialog), &dialog, {}, button.rect, QLatin1String(button.name));
    pButton->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(button.icon))));
    pButton->setIconSize(QSize(kIconSize, kIconSize));
    NameRunButton(pButton, QLatin1String(button.text), button.key);
    auto* pKey = new QShortcut(QKeySequence(button.key), &dialog);
    pKey->setObjectName(QLatin1String(button.name) + QStringLiteral("Key"));
    pKey->setAutoRepeat(false);
    // click() does nothing on a disabled button, so the key obeys the same enabling as the mouse
    // and needs no test of its own.
    QObject::connect(pKey, &QShortcut::activated, pButton, &QPushButton::click);
    return pButton;
}

void ShowTimes(ValueLabel* const* ppLabels, const CRunSequencer::TimeTexts& texts)
{
    ppLabels[0]->ShowValue(texts.strHours);
    ppLabels[1]->ShowValue(texts.strMinutes);
    ppLabels[2]->ShowValue(texts.strSeconds);
}

} // namespace

// pRestored carries on a kept run and pPort makes this the run of one port of a plan; either may
// be null. The order of the body matters: controls, step model, connections, choices, journal, and
// only then Open(), so that a signal sent on the way finds the widgets and the model it is shown
// in.
CExecDlg::CExecDlg(CKestrixDoc& doc, const RunServices& services, QWidget* pParent, CRunSequencer::Timing timing,
                   const KeptRun* pRestored, const PlanPort* pPort)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_doc(doc)
    , m_services(services)
    , m_record(doc, services.testProperty)
    , m_sequencer(doc, m_record, services.instrument, services.link, m_operator, timing)
    , m_guard(m_sequencer, services.link, m_record)
    , m_watch(m_record, m_sequencer)
    , m_monitorSetups(services.monitors.Load())
{
    setObjectName(QStringLiteral("execDialog"));
    setWindowTitle(QStringLiteral("EXEC"));
    CreateControls();
    // After CreateControls, whose step list it sets up, and before the connections, which need the
    // model it makes.
    InitResultList();

    connect(&m_sequencer, &CRunSequencer::ViewChanged, this, &CExecDlg::ShowView);
    connect(&m_record, &RunRecord::StepChanged, m_pStepModel, &StepListModel::RowChanged);
    connect(&m_record, &RunRecord::AllStepsChanged, m_pStepModel, &StepListModel::AllRowsChanged);
    connect(&m_sequencer, &CRunSequencer::RowSelected, this, &CExecDlg::OnRowSelected);
    connect(&m_sequencer, &CRunSequencer::RunningPolled, this, &CExecDlg::OnRunningPolled);
    connect(&m_sequencer, &CRunSequencer::StateChanged, this, &CExecDlg::OnStateChanged);
    connect(&m_sequencer, &CRunSequencer::StepStarted, this, [this](int nIndex) {
        // Steps count from 0 inside and from 1 for people: index 0 in a list of 12 is read out as
        // "Step 1 of 12 started."
        m_pStatus->Announce(QStringLiteral("Step %1 of %2 started.").arg(nIndex + 1).arg(m_doc.m_listExecData.size()));
    });

    FillChoiceCombo(*m_pResultCombo, kResultChoices);
    SelectChoice(*m_pResultCombo, 0);
    FillChoiceCombo(*m_pObservedCombo, PerformanceCriteria::kObservedChoices);
    FillChoiceCombo(*m_pCriterionCombo, PerformanceCriteria::kCriterionChoices);
    // Connected after the lists are filled, so that a change of entry while filling is not taken
    // by OnCriterionChosen for a choice of the operator.
    connect(m_pObservedCombo, &QComboBox::currentIndexChanged, this, &CExecDlg::ShowResultChoice);
    connect(m_pCriterionCombo, &QComboBox::currentIndexChanged, this, &CExecDlg::OnCriterionChosen);
    m_pStepCount->ShowValue(QString::number(m_doc.m_listExecData.size()));
    ShowSettingHeader();
    if (pPort) {
        m_bPlanPort = true;
        setWindowTitle(QStringLiteral("EXEC - %1").arg(pPort->strName));
        // Given before StartJournal, so the record knows its port by the time its journal begins.
        m_record.SetPort(pPort->strName);
        // The combo is connected by now, so a change of entry here reaches the record through
        // OnCriterionChosen.
        SelectChoice(*m_pCriterionCombo, int(pPort->nCriterion));
        if (!pPort->strOperator.isEmpty())
            m_pAudit->SetOperator(pPort->strOperator);
    }
    StartJournal(pRestored);
    m_sequencer.Open();
    ShowView();
    ScreenFit::FitToScreen(*this);
}

CExecDlg::~CExecDlg()
{
    // Stopped in the body of the destructor, whatever way the dialog was left: the sequencer and
    // the record that the guard works on are members and are destroyed only after the body has
    // ended.
    m_guard.Stop(JournalRecords::kCauseClosed);
}

void CExecDlg::StartJournal(const KeptRun* pRestored)
{
    // Connected first, so that a write failing while the journal is started or the kept run is
    // restored is told as well.
    connect(&m_record, &RunRecord::WriteFailed, this, [](const QString& strMessage) {
        MessageService::Show(strMessage);
    });
    // The program going away under the run closes the dialog too.
    m_guard.SetOnStopped([this] { done(QDialog::Rejected); });
    // Without a journal nothing of the run outlives the program: only a run
    // the operator agrees to goes on.
    if (!m_record.StartJournal(m_services.journals.Path())) {
        const QString strQuestion = m_record.NotStartedMessage()
                                    + QStringLiteral("\nNothing of this run will be kept if the program goes down.\n"
                                                     "Do you want to test without a journal?");
        // Asked once the event loop runs again. This code is reached from the constructor, where
        // done() would come before the dialog is run and so could not end it.
        QTimer::singleShot(0, this, [this, strQuestion] {
            if (MessageService::Show(strQuestion, MessageService::OkCancel) != MessageService::AnswerOk)
                done(QDialog::Rejected);
        });
    }
    if (!pRestored)
        return;
    m_record.Restore(*pRestored);
    // The combo follows the restored record. If this sets off OnCriterionChosen, the record is
    // handed the criterion it already has.
    SelectChoice(*m_pCriterionCombo, int(m_record.RequiredCriterion()));
    // The kept run is set aside only when a new journal has taken it over. Without one it stays
    // where it is, so it can still be found later.
    if (!m_record.HasJournal())
        return;
    QString strError;
    m_services.journals.SetAside(*pRestored, QStringLiteral("restored in %1").arg(m_record.Name()), strError);
}

void CExecDlg::CreateControls()
{
    const FormPlacer form(*this);
    // A fixed form of 451 by 451 units: each place below is absolute, and nothing moves to make
    // room. A widget that grows has to be checked against its neighbours.
    setFixedSize(form.Rect({0, 0, 451, 451}).size());

    // In the order the Tab key visits them: as shown, top to bottom, left to right.
    m_pLineOn = AddRunButton(*this, kLineOnButton);
    m_pLineOff = AddRunButton(*this, kLineOffButton);
    m_pStart = AddRunButton(*this, kStartButton);
    m_pStop = AddRunButton(*this, kStopButton);
    m_pStepList = new RowListView(this);
    form.Place(m_pStepList, {10, 145, 430, 157}, QStringLiteral("stepList"));
    m_pStepList->setAccessibleName(QStringLiteral("Steps"));
    m_pResultCombo = AddChoiceCombo(this, form.AddLabel(QStringLiteral("Test Result"), {10, 307, 50, 10}),
                                    QStringLiteral("resultCombo"), form.Rect({65, 305, 65, 14}));
    m_pSetAll = AddButton(form, this, QStringLiteral("Set All Result. "), {135, 305, 70, 13}, QStringLiteral("setAllButton"));
    m_pSetAll->setAccessibleName(QStringLiteral("Set All Result"));
    m_pObservedCombo = AddChoiceCombo(this, form.AddLabel(QStringLiteral("Observed"), {10, 322, 50, 10}),
                                      QStringLiteral("observedCombo"), form.Rect({65, 320, 65, 14}));
    m_pDelAll = AddButton(form, this, QStringLiteral("Del.All Comments"), {135, 320, 70, 13}, QStringLiteral("delAllButton"));
    m_pCreateReport =
        AddButton(form, this, QStringLiteral("Create Report..."), {220, 313, 70, 15}, QStringLiteral("createReportButton"));
    m_pCriterionCombo = AddChoiceCombo(this, form.AddLabel(QStringLiteral("Required criterion"), {300, 303, 80, 10}),
                                       QStringLiteral("criterionCombo"), form.Rect({300, 314, 45, 14}));
    m_pJudge = AddButton(form, this, QStringLiteral("Judge..."), {348, 313, 38, 15}, QStringLiteral("judgeButton"));
    m_pClose = AddButton(form, this, QStringLiteral("Close"), {390, 313, 50, 14}, QStringLiteral("closeButton"));
    m_pObservations = new ObservationPanel(m_watch, m_record, this);
    form.Place(m_pObservations, {10, 337, 430, 55}, QStringLiteral("observationPanel"));
    m_pAudit = new CRunAuditPanel(m_record, int(m_doc.m_Setting.m_ulMachineType), m_services.instrument,
                                  m_services.link, this);
    // Room for three rows of the equipment list.
    form.Place(m_pAudit, {10, 395, 430, 52}, QStringLiteral("runAuditPanel"));
    connect(m_pAudit, &CRunAuditPanel::Approved, this, &CExecDlg::ShowView);
    // Opens on Close, as it always has: nothing that starts the run.
    m_pClose->setFocus();

    m_pLamp = form.AddPicture(QStringLiteral(":/icons/lamp_off.svg"), {410, 10, 13, 12}, QStringLiteral("lamp"));
    form.AddCaptions(kCaptions);
    form.AddPictures(kPictures);
    // Wider than designed, so six-digit step numbers fit on either side of the "/".
    m_pStepNumber = form.AddValueLabel(QStringLiteral("Step No. %1 of ") + QString::number(m_doc.m_listExecData.size()),
                                       {45, 10, 35, 10}, QStringLiteral("stepNumber"));
    m_pStepNumber->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_pStepCount = form.AddValueLabel(QStringLiteral("Number of steps %1"), {95, 10, 40, 10}, QStringLiteral("stepCount"));
    AddTimeFields(form, kTestTimeFields, m_apTestTime);
    AddTimeFields(form, kRemainingTimeFields, m_apRemainingTime);
    // Shares its rectangle with PAUSE below: if the view showed both at once, they would be
    // printed over each other.
    m_pUnconnected = form.AddLabel(QStringLiteral("Unconnected"), {348, 78, 80, 10}, QStringLiteral("unconnectedText"));
    m_pPause = form.AddLabel(QStringLiteral("PAUSE"), {348, 78, 80, 10}, QStringLiteral("pauseText"));
    // ShowView reads out a line text that differs from the one shown, so beginning with "LINE OFF"
    // keeps a first view with that same text silent.
    m_pLineText = form.AddLabel(QStringLiteral("LINE OFF"), {365, 36, 45, 8}, QStringLiteral("lineText"));
    m_pStatus = new Announcer(this);
    form.Place(m_pStatus, {20, 119, 300, 9}, QStringLiteral("runStatus"));
    for (QLabel* pLabel : {m_pUnconnected, m_pPause, m_pLineText})
        pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (const SettingField& field : kSettingFields) {
        m_settingFields.insert(field.nItem,
                               form.AddValueLabel(QLatin1String(field.accessibleName), field.rect, QLatin1String(field.name)));
    }

    connect(m_pClose, &QPushButton::clicked, this, &CExecDlg::OnCloseButton);
    connect(m_pSetAll, &QPushButton::clicked, this, &CExecDlg::OnSetAllResult);
    connect(m_pDelAll, &QPushButton::clicked, this, &CExecDlg::OnDelAllComments);
    connect(m_pCreateReport, &QPushButton::clicked, this, [this] { OnCreateReport(); });
    connect(m_pLineOn, &QPushButton::clicked, &m_sequencer, &CRunSequencer::OnLineOn);
    connect(m_pLineOff, &QPushButton::clicked, &m_sequencer, &CRunSequencer::OnLineOff);
    connect(m_pStart, &QPushButton::clicked, this, &CExecDlg::OnStartButton);
    connect(m_pStop, &QPushButton::clicked, &m_sequencer, &CRunSequencer::OnStop);
    // Without a current step the row is -1, which OnJudgeStep turns down.
    connect(m_pJudge, &QPushButton::clicked, this, [this] { OnJudgeStep(m_pStepList->currentIndex().row()); });
    // These four buttons have their keys looked at by eventFilter first. STOP is left out on
    // purpose of the rule there: Enter and Space keep their usual effect on it.
    for (QPushButton* pButton : {m_pClose, m_pLineOn, m_pLineOff, m_pStart})
        pButton->installEventFilter(this);
    connect(m_pObservations->MonitorsButton(), &QPushButton::clicked, this, &CExecDlg::OnMonitorsButton);
    // F2, like F3 below, belongs to the whole window, so it works wherever in the dialog the focus
    // is.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, m_pObservations,
            &ObservationPanel::Observe);
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, m_pObservations,
            &ObservationPanel::Recovered);
    connect(&m_watch, &EutWatch::PausedForEut, m_pObservations, &ObservationPanel::ShowPause);
}

// The monitors start with the run: one that cannot start keeps the high
// voltage off, told with its reason.
void CExecDlg::OnStartButton()
{
    // Looked at only before the test gets under way. The same button pauses and resumes, and those
    // presses must not be held up by a test of the setting.
    if (!m_record.TestUnderWay()) {
        if (const QString strProblem = BurstPresets::ValueProblem(m_doc.m_Setting); !strProblem.isEmpty()) {
            MessageService::Show(QStringLiteral("The setting cannot be run: %1.").arg(strProblem));
            return;
        }
    }
    // A refusal ends the press here, before monitors are started or the sequencer hears of it.
    if (!m_pAudit->BeforeStart())
        return;
    // Only a press in Idle starts the monitors; one that pauses or resumes leaves them alone. All
    // setups are looked at before the first monitor is started, and StartMonitors comes before
    // OnStart(), so the sequencer is not set going ahead of the watch.
    if (m_sequencer.GetState() == RunState::Idle && !m_watch.MonitorsRunning()) {
        if (const QString strProblem = EutWatch::Problem(m_monitorSetups); !strProblem.isEmpty()) {
            MessageService::Show(strProblem);
            return;
        }
        m_watch.StartMonitors(m_monitorSetups);
    }
    m_sequencer.OnStart();
}

// Monitors change for the next run; those of a run under way go on.
void CExecDlg::OnMonitorsButton()
{
    CMonitorsDlg dialog(m_monitorSetups, this);
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return;
    // Taken over before saving: if the save fails, the new setups still hold for the next run in
    // this dialog, and only the next start of the program goes without them.
    m_monitorSetups = dialog.Setups();
    if (QString strError; !m_services.monitors.Save(m_monitorSetups, strError))
        MessageService::Show(QStringLiteral("The monitors could not be kept for the next start: %1").arg(strError));
}

void CExecDlg::InitResultList()
{
    m_pStepModel = new StepListModel(m_doc.m_listExecData, kStepColumns, this);
    m_pStepModel->Reload();
    // The 80 is the whole that the shares in kStepColumns are parts of. They add up to 10 + 9 + 8
    // + 11 + 8 + 14 = 60, so a quarter of the row stays empty; a new column may take up to 20.
    m_pStepList->SetUp(*m_pStepModel, m_pStepModel->WidthShares(), 80);
    // Must follow SetUp: the view gets its selection model together with its model, and a
    // connection made earlier would have nothing, or a replaced object, to listen to.
    connect(m_pStepList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CExecDlg::OnCurrentRowChanged);
    connect(m_pStepList, &RowListView::doubleClicked, this,
            [this](const QModelIndex& index) { OnJudgeStep(index.row()); });
    connect(m_pStepList, &RowListView::RowEntered, this, &CExecDlg::OnJudgeStep);
}

void CExecDlg::ShowSettingHeader()
{
    // The texts are read here once, when the constructor calls this; ShowView does not refresh
    // them.
    for (const SettingField& field : kSettingFields)
        m_settingFields.value(field.nItem)->ShowValue(m_doc.m_Setting.GetItemText(field.nItem));
}

void CExecDlg::ShowView()
{
    // Paints the whole view each time instead of the difference from the last one, so this can be
    // called at any moment once the controls exist: on ViewChanged, after an approval and at the
    // end of the constructor.
    const CRunSequencer::View& view = m_sequencer.GetView();
    m_pStart->setEnabled(view.bStartEnabled && !m_record.IsEnded()); // an approved run has ended
    m_pAudit->ShowRunState(view.bResultsEnabled);
    m_pStop->setEnabled(view.bStopEnabled);
    m_pLineOn->setEnabled(view.bLineOnEnabled);
    m_pLineOff->setEnabled(view.bLineOffEnabled);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pObservedCombo, m_pSetAll, m_pDelAll, m_pCreateReport,
                                                           m_pCriterionCombo})
        pWidget->setEnabled(view.bResultsEnabled);
    // The result combo is missing from the list above because its enabling also depends on the
    // rule; ShowResultChoice weighs both. Enabling it here would open it while the rule decides.
    ShowResultChoice();
    m_pPause->setVisible(view.bPauseShown);
    m_pUnconnected->setVisible(view.bUnconnectedShown);
    m_pStart->setIcon(QIcon(view.bPlayIcon ? QStringLiteral(":/icons/play.svg") : QStringLiteral(":/icons/pause.svg")));
    // Named for what a press does now.
    NameRunButton(m_pStart, view.bPlayIcon ? QStringLiteral("START") : QStringLiteral("PAUSE"), kStartButton.key);
    m_pLamp->setPixmap(QIcon(view.bLampLit ? QStringLiteral(":/icons/lamp_on.svg") : QStringLiteral(":/icons/lamp_off.svg"))
                           .pixmap(m_pLamp->size()));
    AccessibleNames::SetName(*m_pLamp, view.bLampLit ? QStringLiteral("High voltage lamp lit")
                                                     : QStringLiteral("High voltage lamp dark"));
    // Compared before the label takes the new text. Views come often, and only a change of the
    // line is to be read out; after setText the two would be equal and nothing would be announced.
    if (m_pLineText->text() != view.strLineText)
        m_pStatus->Announce(view.strLineText);
    m_pLineText->setText(view.strLineText);
    m_pStepNumber->ShowValue(view.strStepNumber);
    ShowTimes(m_apTestTime, view.testTime);
    ShowTimes(m_apRemainingTime, view.remainingTime);
    // Asks the sequencer the same question as OnJudgeStep, so the button is not offered where the
    // press would be ignored. It can be open while Set All and the report are not.
    m_pJudge->setEnabled(m_sequencer.Accepts(RunInput::JudgeStep) && !m_doc.m_listExecData.empty());
    m_pStepModel->SetMarkedRow(m_sequencer.LoadedStep());
}

// ---- closing ----

void CExecDlg::reject()
{
    // QDialog calls reject() when its window is closed, so that way out asks the same questions as
    // the Close button. Code that must leave without questions calls done() or accept() instead.
    OnCloseButton();
}

void CExecDlg::OnCloseButton()
{
    // The answer comes later, through the callback. A second press in the meantime would ask again
    // and put a second wait cursor on the stack.
    if (m_bClosing)
        return;
    m_bClosing = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sequencer.AskRunning(this, [this](bool bRunning) {
        // Taken off before the answer is handled, since OnClosingAnswer may open a message that
        // should not appear under a wait cursor. Override cursors are stacked: one restore for
        // each set.
        QApplication::restoreOverrideCursor();
        m_bClosing = false;
        OnClosingAnswer(bRunning);
    });
}

void CExecDlg::OnClosingAnswer(bool bRunning)
{
    // A running test keeps the dialog open. The focus moves to STOP, so the operator's next key
    // can end the test, and Close has to be pressed again afterwards.
    if (bRunning) {
        if (m_pStop->isEnabled())
            m_pStop->setFocus();
        return;
    }
    // A plan's ports are reported together once the plan run ends.
    if (!m_bPlanPort && m_record.ResultsExist()) {
        switch (MessageService::Show(QStringLiteral("Test Results exist.\nDo you want a test report?"),
                                     MessageService::YesNoCancel)) {
        case MessageService::AnswerYes:
            // The report ends long after this method has returned, so the wish to close is kept in
            // a flag that the Finished handler takes up. It is set before the call because
            // OnCreateReport clears it when there is no job to wait for.
            m_bCloseAfterReport = true;
            OnCreateReport();
            return;
        case MessageService::AnswerNo:
            break;
        // Cancel, and whatever else is neither Yes nor No, leaves the dialog and its results as
        // they are.
        default:
            return;
        }
    }
    accept();
}

// ---- the report ----

// Written on a thread of its own, so the dialog keeps painting and the idle
// poll goes on; the operator waits for it and sees the step rows fill up. A
// quick report shows no progress at all. A report that was not saved leaves
// the results standing, so Close asks again.
void CExecDlg::OnCreateReport()
{
    // One report at a time: the pointer is null again only when the Finished handler has run.
    if (m_pReport)
        return;
    m_pReport = MakeReportJob(m_doc, m_services, m_record, this);
    if (!m_pReport) {
        // Without a job no Finished will come to use up the flag. Left set, it would close the
        // dialog after some later report that was asked for by the button.
        m_bCloseAfterReport = false;
        return;
    }
    // Handed over before StartInFolder, since the job writes on its own from then on.
    m_pReport->SetAudit(m_record.Audit(), m_record.Name(), m_record.SealText());
    // A range of 0 to 0 shows a bar that is merely busy; the first Progress signal sets the real
    // number of rows as the maximum.
    auto* pProgress = new QProgressDialog(QStringLiteral("Writing the test report..."), QStringLiteral("Cancel"), 0, 0, this);
    pProgress->setObjectName(QStringLiteral("reportProgress"));
    pProgress->setWindowModality(Qt::WindowModal);
    // By itself the window would reset and hide on reaching its maximum. The job may still be at
    // work after the last row, so the window stays until Finished deletes it.
    pProgress->setAutoReset(false);
    pProgress->setAutoClose(false);
    pProgress->setMinimumDuration(kReportProgressDelayMs);
    pProgress->setValue(0);
    connect(pProgress, &QProgressDialog::canceled, m_pReport, &ReportJob::Cancel);
    // With pProgress as the context, the connection goes when the window is deleted, and a
    // Progress signal still on its way is not delivered to a dead object.
    connect(m_pReport, &ReportJob::Progress, pProgress, [pProgress](qint64 nWritten, qint64 nRows) {
        pProgress->setMaximum(int(nRows));
        pProgress->setValue(int(nWritten));
    });
    connect(m_pReport, &ReportJob::Finished, this, [this, pProgress](const QList<CReportResult>& results) {
        // Gone at once: its delayed showing could still come up over the
        // message, out of the keyboard's reach.
        delete pProgress;
        const QList<CReportResult> issued = IssueReports(*m_pReport, m_services, m_record, results);
        // This runs inside a signal of the job itself, so the job cannot be deleted on the spot.
        // The pointer is cleared at once all the same, which lets a new report be started.
        m_pReport->deleteLater();
        m_pReport = nullptr;
        for (const CReportResult& result : issued)
            OnReportFinished(result);
        if (std::exchange(m_bCloseAfterReport, false))
            accept();
    });
    m_pReport->StartInFolder(ReportFolder::DefaultPath(), QDateTime::currentDateTime());
}

void CExecDlg::OnReportFinished(const CReportResult& written)
{
    // A copy, because the code changes with what happens next: a saved report becomes opened or
    // not opened. Both Saved() and Message() below are asked with the new code, so the message
    // tells of the opening too.
    CReportResult result = written;
    if (result.m_nCode == CReportResult::REPORT_SAVED)
        result.m_nCode = QDesktopServices::openUrl(QUrl::fromLocalFile(result.m_strPath)) ? CReportResult::REPORT_OPENED
                                                                                          : CReportResult::REPORT_NOT_OPENED;
    if (result.Saved())
        m_record.Reported();
    if (!result.Message().isEmpty())
        MessageService::Show(result.Message());
}

// ---- judgements ----

// With a criterion and a class chosen, Set All's result is the rule's.
void CExecDlg::ShowResultChoice()
{
    // RESULT_NONE means that the rule gives no verdict for this pair of criterion and observed
    // class; the result is then the operator's to choose.
    const int nRule = PerformanceCriteria::Decide(m_record.RequiredCriterion(),
                                                  PerformanceCriteria::Observed(SelectedChoice(*m_pObservedCombo)));
    if (nRule != RESULT_NONE)
        SelectChoice(*m_pResultCombo, nRule);
    // Locked while the rule decides. When it no longer does, the combo opens again with the last
    // selected result still in it.
    m_pResultCombo->setEnabled(m_sequencer.GetView().bResultsEnabled && nRule == RESULT_NONE);
}

// Once a step has started, a new criterion judges the steps again, as a
// recorded change; one refused leaves the criterion as it was.
void CExecDlg::OnCriterionChosen()
{
    const auto nCriterion = PerformanceCriteria::Criterion(SelectedChoice(*m_pCriterionCombo));
    // The criterion, Set All, Del.All Comments and a judged step all go the same way: the record
    // says whether the change would be an amendment, the audit panel answers with the person, and
    // only an answer that holds one lets the change be written. A new kind of change should keep
    // this order.
    const auto amender = m_pAudit->AskAmender(m_record.CriterionAmends(nCriterion),
                                              QStringLiteral("The run is released: its steps are judged again by the new criterion."));
    if (!amender || !m_record.SetCriterion(nCriterion, *amender)) {
        // The record has the last word, so the combo is put back to the criterion held there.
        // Without the blocker, putting it back would send currentIndexChanged and bring this
        // method up again.
        const QSignalBlocker blocker(m_pCriterionCombo);
        SelectChoice(*m_pCriterionCombo, int(m_record.RequiredCriterion()));
    }
    ShowResultChoice();
}

void CExecDlg::OnSetAllResult()
{
    if (MessageService::Show(QStringLiteral("All the test results will be rewritten.\nAre you sure?"),
                             MessageService::OkCancel) != MessageService::AnswerOk)
        return;
    // This is the rule's result where ShowResultChoice has locked the combo, and otherwise the
    // operator's own choice.
    const int nResult = SelectedChoice(*m_pResultCombo);
    const auto nObserved = PerformanceCriteria::Observed(SelectedChoice(*m_pObservedCombo));
    if (const auto amender = m_pAudit->AskAmender(m_record.JudgeAllAmends(nResult, nObserved),
                                                  QStringLiteral("The run is released: its steps are judged again.")))
        m_record.JudgeAll(nResult, nObserved, *amender);
}

void CExecDlg::OnDelAllComments()
{
    if (MessageService::Show(QStringLiteral("All the comments will be deleted.\nAre you sure?"),
                             MessageService::OkCancel) != MessageService::AnswerOk)
        return;
    // The question above is about losing the comments; this one is about who answers for it.
    // Either can stop the deletion, and nothing has been changed until both are passed.
    if (const auto amender = m_pAudit->AskAmender(m_record.DeleteCommentsAmends(),
                                                  QStringLiteral("The run is released: its comments are deleted.")))
        m_record.DeleteComments(*amender);
}

// Judgements can be edited while idle and while paused, not while a step runs.
void CExecDlg::OnJudgeStep(int nRow)
{
    // The list's own signals come here without passing the Judge button, so its being disabled
    // does not hold them back; the state has to be asked for again.
    if (nRow < 0 || size_t(nRow) >= m_doc.m_listExecData.size() || !m_sequencer.Accepts(RunInput::JudgeStep))
        return;
    const CExecData& step = m_doc.m_listExecData[size_t(nRow)];
    // A copy of the notes as they were, which the dialog's answers are compared with below. A step
    // without notes gives default ones.
    const StepNotes notes = m_record.Notes().value(nRow);
    CJudgeDlg judge(this);
    judge.m_nStep = nRow;
    judge.m_nResult = step.m_nResult;
    judge.m_strComment = step.m_strComment;
    judge.m_nCriterion = m_record.RequiredCriterion();
    judge.m_nObserved = notes.nObserved;
    judge.m_strEffect = notes.strEffect;
    judge.m_effectSeconds = notes.effectSeconds;
    judge.m_strReason = notes.strOverride;
    judge.OnInitDialog();
    if (ModalRunner::Run(judge) != QDialog::Accepted)
        return;
    // The observation counts as changed only when its class, effect or duration differs. A dialog
    // closed with OK after editing just the comment therefore writes no observation.
    const bool bObserved = judge.m_nObserved != notes.nObserved || judge.m_strEffect != notes.strEffect
                           || judge.m_effectSeconds != notes.effectSeconds;
    // Settled for both writes together, so that the operator is asked once and the same person
    // stands behind the two. ObserveAmends matters only if the observation changed; JudgeAmends is
    // asked unless the first part has already said yes.
    const bool bAmends =
        (bObserved && m_record.ObserveAmends(nRow, judge.m_nObserved, judge.m_strEffect, judge.m_effectSeconds))
        || m_record.JudgeAmends(nRow, judge.m_nResult, judge.m_strComment, judge.m_strReason);
    const auto amender = m_pAudit->AskAmender(bAmends, QStringLiteral("The run is released: step %1 is changed.").arg(nRow + 1));
    if (!amender)
        return;
    // The judgement follows the observation, so the result chosen in the dialog is the last one
    // written.
    if (bObserved)
        m_record.Observe(nRow, judge.m_nObserved, judge.m_strEffect, judge.m_effectSeconds, *amender);
    m_record.Judge(nRow, judge.m_nResult, judge.m_strComment, judge.m_strReason, *amender);
}

// ---- the step list ----

void CExecDlg::OnCurrentRowChanged(const QModelIndex& current)
{
    // When the list loses its current row the index is invalid, and the sequencer is given -1.
    m_sequencer.SelectStep(current.row());
}

void CExecDlg::OnRowSelected(int nIndex)
{
    const QModelIndex index = m_pStepModel->index(nIndex, 0);
    // This comes back through OnCurrentRowChanged to SelectStep with the same row. The circle ends
    // there: setting a row that is already current sends no further signal.
    m_pStepList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_pStepList->scrollTo(index);
}

void CExecDlg::OnStateChanged(RunState nFrom, RunState nTo)
{
    // Only pausing and resuming are read out here. Step starts are announced by the connection
    // made in the constructor, and changes of the line by ShowView, so adding them here would have
    // them spoken twice.
    if (nFrom == RunState::Running && nTo == RunState::Paused)
        m_pStatus->Announce(QStringLiteral("Test paused."));
    else if (nFrom == RunState::Paused && nTo == RunState::Running)
        m_pStatus->Announce(QStringLiteral("Test resumed."));
}

// An Enter or Space that follows can then not reach START.
void CExecDlg::OnRunningPolled()
{
    // The polls keep coming while the test runs, so only START gives up the focus; anywhere else
    // it stays where the operator has put it.
    if (m_pStart->hasFocus())
        m_pStop->setFocus();
}

// ---- keys ----

void CExecDlg::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Escape:
        // Kept from QDialog, which would take Escape for reject() and begin closing.
        m_sequencer.OnEscape();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return; // the dialog's hidden default button does nothing
    default:
        QDialog::keyPressEvent(pEvent);
    }
}

bool CExecDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The filter sees the key before the button does, and returning true keeps it from the button.
    // The type is tested first, since the cast to QKeyEvent holds only for a key event.
    if (pEvent->type() == QEvent::KeyPress && OnButtonKey(qobject_cast<QPushButton*>(pWatched),
                                                          static_cast<QKeyEvent*>(pEvent)->key()))
        return true;
    return QDialog::eventFilter(pWatched, pEvent);
}

// True when the key was used here.
bool CExecDlg::OnButtonKey(QPushButton* pButton, int nKey)
{
    // All three count as a press, as each of them can set off a focused button in a dialog.
    const bool bEnter = nKey == Qt::Key_Enter || nKey == Qt::Key_Return || nKey == Qt::Key_Space;
    const bool bBack = nKey == Qt::Key_Left || nKey == Qt::Key_Up;
    const bool bOn = nKey == Qt::Key_Right || nKey == Qt::Key_Down;
    if (bEnter && (pButton == m_pStart || pButton == m_pLineOn))
        return true; // these two react to the mouse only
    if (bBack && pButton == m_pLineOff) {
        m_pLineOn->setFocus();
        return true;
    }
    if (bOn && (pButton == m_pLineOff || pButton == m_pStart)) {
        // Follows the tab order, which is the order in which CreateControls makes the buttons:
        // from LINE OFF to START and from START to STOP, passing over those that are disabled.
        // Making them in another order would change where the arrows lead.
        focusNextChild();
        return true;
    }
    // The dialog opens with the focus on Close, so this is how the arrow keys get from there to
    // the run's buttons.
    if (bOn && pButton == m_pClose) {
        m_pLineOn->setFocus();
        return true;
    }
    // Any other key goes on to the button's usual handling.
    return false;
}
