#pragma once

#include <QDialog>

class QComboBox;

// "Model select": shown at start-up when no instrument answered. The user
// starts without an instrument for a chosen model (Restart), searches again
// (Retry) or quits (Exit).
class CTypeSelectDlg : public QDialog
{
    Q_OBJECT

public:
    enum Outcome { OUTCOME_NONE = 0, OUTCOME_RESTART = 1, OUTCOME_EXIT = 3, OUTCOME_RETRY = 4, OUTCOME_FAILED = -1 };

    explicit CTypeSelectDlg(QWidget* pParent = nullptr);

    // Shows the dialog modally, its list filled afresh from the configuration
    // file, and returns the outcome.
    int DoModal();
    int ChosenMachineType() const { return m_nChosenMachineType; }

    void reject() override; // Exit, Esc and the close box

private:
    void OnInitDialog();
    void OnRestart();
    void OnRetry();

    QComboBox* m_pModelCombo = nullptr;
    int m_nOutcome = OUTCOME_NONE;
    int m_nChosenMachineType = 0;
};
