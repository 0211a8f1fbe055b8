#pragma once

#include "lab/TestPlan.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// "Port": edits a working copy of one port of a test plan, which the caller
// keeps on OK. Kind, level and frequency make the setting from the presets
// again; the voltage (level X, or a deviation), the time per polarity and
// everything else of the setting ("Settings...", the settings dialog) are
// edited on the setting itself, and what differs from the preset is shown.
// OK refuses a port the plan cannot take, with the reason.
class CPlanPortDlg : public QDialog
{
    Q_OBJECT

public:
    // nIndex: the port's place in the plan, -1 for a new one.
    CPlanPortDlg(PlanPort& port, const TestPlan& plan, int nIndex, QWidget* pParent = nullptr);

    void accept() override;

private:
    void CreateControls();
    void OnPresetChanged();
    void OnVoltage();
    void OnTime(int nSeconds);
    void OnSettings();
    void ShowSetting();
    // The monitors typed, one a line; false, told, when one does not read.
    bool TakeMonitors();

    PlanPort& m_port;
    const TestPlan& m_plan;
    const int m_nIndex;
    QLineEdit* m_pName = nullptr;
    QComboBox* m_pKind = nullptr;
    QComboBox* m_pLevel = nullptr;
    QComboBox* m_pFrequency = nullptr;
    QComboBox* m_pCriterion = nullptr;
    QLineEdit* m_pKiloVolts = nullptr;
    QSpinBox* m_pTime = nullptr;
    QLineEdit* m_pNotes = nullptr;
    QPlainTextEdit* m_pMonitors = nullptr;
    QLabel* m_pCoupling = nullptr;
    QLabel* m_pDeviations = nullptr;
};
