#pragma once

#include "records/RunRecord.h"

#include <QWidget>

class Instrument;
class LinkThread;
class QComboBox;
class QListWidget;
class QPushButton;

// Beside the run's buttons: who performs the run (a person of the lab's
// list, or a name typed), which items of the equipment register it uses,
// "Photos..." of the test set-up to keep with the run, and "Approve Run..."
// once the run has ended. What it shows is recorded
// at START; the equipment last ticked is ticked again next time.
class CRunAuditPanel : public QWidget
{
    Q_OBJECT

public:
    // nMachineType: the model the run's setting is made for, which START checks.
    CRunAuditPanel(RunRecord& record, int nMachineType, Instrument& instrument, LinkThread& link,
                   QWidget* pParent = nullptr);

    // Before a test is started: records the operator, the generator and the
    // equipment; asks before equipment past its calibration due date is
    // used. False when the operator would rather not start.
    bool BeforeStart();
    // The operator shown to begin with.
    void SetOperator(const QString& strName);
    // Whether the choices may change, and the run be approved.
    void ShowRunState(bool bIdle);
    // The people of the lab's list, by name.
    static QStringList PeopleNames();
    // Who amends and why, asked when bAmends; none when the operator cancels.
    std::optional<RunRecord::Amender> AskAmender(bool bAmends, const QString& strWhat);

signals:
    // The run was approved, so it has ended: nothing more can be started.
    void Approved();

private:
    void OnApprove();
    void OnPhotos();
    QList<EquipmentRegister::Item> TickedItems() const;

    RunRecord& m_record;
    const int m_nMachineType;
    EquipmentRegister m_register;
    RunAudit::Generator m_generator;
    QComboBox* m_pOperator = nullptr;
    QListWidget* m_pEquipment = nullptr;
    QPushButton* m_pApprove = nullptr;
    QPushButton* m_pPhotos = nullptr;
};
