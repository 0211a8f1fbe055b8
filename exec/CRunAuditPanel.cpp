/*
 * Lets the user say who performs a run and with which equipment, keep photos with it and approve
 * it, writing all of this into the RunRecord held by reference. The constructor fills the lists
 * and asks through the link for the instrument's identity, which arrives later and waits in
 * m_generator. BeforeStart copies the choices into the record unless a test is already under way.
 * ShowRunState enables the controls from the record's state, and OnApprove ends the run before
 * having the record approve it.
 */
#include "exec/CRunAuditPanel.h"

#include "exec/CAmendDlg.h"
#include "link/Instrument.h"
#include "link/LinkThread.h"
#include "records/People.h"
#include "ui/MessageService.h"
#include "ui/ModalRunner.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

CRunAuditPanel::CRunAuditPanel(RunRecord& record, int nMachineType, Instrument& instrument, LinkThread& link,
                               QWidget* pParent)
    : QWidget(pParent)
    , m_record(record)
    , m_nMachineType(nMachineType)
{
    setObjectName(QStringLiteral("runAuditPanel"));
    auto* pLayout = new QGridLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pOperator = new QComboBox(this);
    m_pOperator->setObjectName(QStringLiteral("operatorCombo"));
    m_pOperator->setEditable(true);
    m_pOperator->addItems(PeopleNames());
    m_pOperator->setAccessibleName(QStringLiteral("Operator"));
    auto* pOperatorLabel = new QLabel(QStringLiteral("O&perator"), this);
    pOperatorLabel->setBuddy(m_pOperator);
    // In the order the Tab key visits them, as they are laid out.
    m_pPhotos = new QPushButton(QStringLiteral("P&hotos..."), this);
    m_pPhotos->setObjectName(QStringLiteral("photosButton"));
    m_pPhotos->setAccessibleName(QStringLiteral("Photos of the test set-up"));
    m_pApprove = new QPushButton(QStringLiteral("Approve Run..."), this);
    m_pApprove->setObjectName(QStringLiteral("approveButton"));
    m_pEquipment = new QListWidget(this);
    m_pEquipment->setObjectName(QStringLiteral("equipmentList"));
    m_pEquipment->setAccessibleName(QStringLiteral("Equipment used"));
    // Limits the list to about three lines of text; a longer register scrolls.
    m_pEquipment->setMaximumHeight(3 * m_pEquipment->fontMetrics().height() + 8);
    auto* pEquipmentLabel = new QLabel(QStringLiteral("&Equipment used"), this);
    pEquipmentLabel->setBuddy(m_pEquipment);
    pLayout->addWidget(pOperatorLabel, 0, 0);
    pLayout->addWidget(m_pOperator, 0, 1);
    pLayout->addWidget(m_pPhotos, 0, 2);
    pLayout->addWidget(m_pApprove, 0, 3);
    pLayout->addWidget(pEquipmentLabel, 1, 0, Qt::AlignTop);
    pLayout->addWidget(m_pEquipment, 1, 1, 1, 3);
    pLayout->setColumnStretch(1, 1);

    QString strError;
    // A register that cannot be loaded counts as an empty one, so the panel still opens, with
    // nothing to tick.
    m_register = EquipmentRegister::Load(strError).value_or(EquipmentRegister());
    const QStringList chosen = EquipmentRegister::LastChosen();
    // Rows are added in register order and nothing else adds any, so row i is item i of
    // m_register. TickedItems relies on this: do not sort or filter the list.
    for (const EquipmentRegister::Item& item : m_register.Items()) {
        auto* pItem = new QListWidgetItem(item.Text(), m_pEquipment);
        pItem->setData(Qt::UserRole, item.strSerial);
        // Ticks are remembered by serial, not by row, so they survive a reordered register; a
        // remembered serial that is no longer in it is ignored.
        pItem->setCheckState(chosen.contains(item.strSerial) ? Qt::Checked : Qt::Unchecked);
    }
    connect(m_pApprove, &QPushButton::clicked, this, &CRunAuditPanel::OnApprove);
    connect(m_pPhotos, &QPushButton::clicked, this, &CRunAuditPanel::OnPhotos);
    // The instrument is captured by reference, so it must live until this request has been carried
    // out. Until the answer arrives, m_generator keeps its default values.
    link.Post(this, [&instrument] { return std::make_pair(instrument.IdentityText(), instrument.PortPath()); },
              [this](const std::pair<QString, QString>& identity) {
                  // The model made from 0 here does not count: BeforeStart replaces it with the
                  // one for m_nMachineType.
                  m_generator = RunAudit::GeneratorOf(0, identity.first, identity.second);
              });
}

// Pictures of the test set-up, kept with the run; each one that cannot be
// kept is told with its reason.
void CRunAuditPanel::OnPhotos()
{
    QFileDialog dialog(this, QStringLiteral("Photos of the test set-up"), QString(),
                       QStringLiteral("Pictures (*.jpg *.jpeg *.png)"));
    dialog.setObjectName(QStringLiteral("photosDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return;
    for (const QString& strPath : dialog.selectedFiles()) {
        // The name passed along drops just the last suffix: "front.left.jpg" gives "front.left". A
        // failure is told and the loop goes on with the next picture.
        if (QString strError; !m_record.AttachPhoto(strPath, QFileInfo(strPath).completeBaseName(), strError))
            MessageService::Show(QStringLiteral("The photo %1 is not kept with the run: %2").arg(strPath, strError));
    }
}

void CRunAuditPanel::SetOperator(const QString& strName)
{
    // The combo box is editable, so the name need not be on the list to be shown.
    m_pOperator->setCurrentText(strName);
}

QStringList CRunAuditPanel::PeopleNames()
{
    QString strError;
    // Read afresh on each call, so a dialog opened later sees a changed list, while the operator
    // combo box keeps the names it was built with. A list that cannot be loaded gives no names.
    const People people = People::Load(strError).value_or(People());
    QStringList names;
    for (const People::Person& person : people.List())
        names << person.strName;
    return names;
}

std::optional<RunRecord::Amender> CRunAuditPanel::AskAmender(bool bAmends, const QString& strWhat)
{
    // An empty Amender means that nobody had to be asked, whereas nullopt means that the dialog
    // was cancelled; callers must keep the two apart.
    if (!bAmends)
        return RunRecord::Amender{};
    CAmendDlg dialog(strWhat, PeopleNames(), m_record.Audit().performer.strName, this);
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Amender();
}

QList<EquipmentRegister::Item> CRunAuditPanel::TickedItems() const
{
    QList<EquipmentRegister::Item> items;
    for (int i = 0; i < m_pEquipment->count(); ++i) {
        if (m_pEquipment->item(i)->checkState() == Qt::Checked)
            items << m_register.Items().at(i);
    }
    return items;
}

bool CRunAuditPanel::BeforeStart()
{
    if (m_record.TestUnderWay())
        return true; // START pauses or resumes
    // Nothing is recorded or remembered until the overdue question is settled, so a refusal leaves
    // both the record and the remembered ticks as they were.
    const QList<EquipmentRegister::Item> items = TickedItems();
    QStringList overdue;
    QStringList serials;
    for (const EquipmentRegister::Item& item : items) {
        serials << item.strSerial;
        if (item.IsOverdue(QDate::currentDate()))
            overdue << item.Text();
    }
    if (!overdue.isEmpty()
        && MessageService::Show(QStringLiteral("This equipment is past its calibration due date:\n%1\n"
                                               "Do you want to test with it all the same?")
                                    .arg(overdue.join(u'\n')),
                                MessageService::YesNoSafeNo)
               != MessageService::AnswerYes)
        return false;
    EquipmentRegister::KeepChosen(serials);
    m_record.SetOperator(m_pOperator->currentText());
    // The generator is set only while nothing has been started in the run, so later tests keep the
    // first one. The operator and the equipment are set again at each new start.
    if (!m_record.AnyStarted()) {
        RunAudit::Generator generator = m_generator;
        generator.strModel = RunAudit::GeneratorOf(m_nMachineType, {}, {}).strModel;
        m_record.SetGenerator(generator);
    }
    m_record.SetEquipment(items);
    return true;
}

void CRunAuditPanel::ShowRunState(bool bIdle)
{
    // Photos do not depend on bIdle, so they can be added while a test runs. Approval does not
    // look at IsEnded, so a run that has already ended can still be approved.
    const bool bBefore = bIdle && !m_record.IsEnded();
    m_pOperator->setEnabled(bBefore && !m_record.TestUnderWay());
    m_pEquipment->setEnabled(bBefore && !m_record.TestUnderWay());
    m_pPhotos->setEnabled(!m_record.IsEnded() && m_record.HasJournal());
    m_pApprove->setEnabled(bIdle && m_record.AnyStarted() && !m_record.TestUnderWay() && m_record.HasJournal());
}

// Approving ends the run: what was approved is what the seal covers.
void CRunAuditPanel::OnApprove()
{
    QStringList others = PeopleNames();
    // The performer is left out of the names offered for approval, whatever the case: "ann" also
    // removes "Ann".
    others.removeIf([this](const QString& strName) {
        return strName.compare(m_record.Audit().performer.strName, Qt::CaseInsensitive) == 0;
    });
    CAmendDlg dialog(QStringLiteral("Approving ends the run: no step can be started in it afterwards."), others, {},
                     this, false);
    dialog.setWindowTitle(QStringLiteral("Approve Run"));
    if (ModalRunner::Run(dialog) != QDialog::Accepted)
        return;
    // A run that has already ended keeps the ending it was given.
    if (!m_record.IsEnded())
        m_record.End(QStringLiteral("approved"));
    QString strError;
    if (!m_record.Approve(dialog.Amender().strBy, strError)) {
        MessageService::Show(strError);
        return;
    }
    MessageService::Show(QStringLiteral("The run is approved by %1.\nSeal: %2")
                             .arg(dialog.Amender().strBy, QString::fromLatin1(m_record.Seal())));
    // Comes last, after the message is closed, so that receivers find the run ended and approved.
    emit Approved();
}
