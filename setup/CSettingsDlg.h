#pragma once

#include "setup/SettingsRules.h"

#include <QDialog>

class CSettingData;
class COutputCdnDlg;
class COutputPulseDlg;
class CSpinEdit;
class CValueDlg;
class QComboBox;
class QLabel;

// "Settings": edits a working copy of a setting, which the caller keeps on
// OK and drops on Cancel. Every control writes into the copy at once; the
// burst shape and the test time follow the settings rules, the voltage and
// the outputs have pages of their own. Below, the steps the copy expands to
// and their total test time.
class CSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    CSettingsDlg(CSettingData& setting, QWidget* pParent = nullptr);
    ~CSettingsDlg() override;

    // Every field not yet committed is committed before the dialog ends.
    void accept() override;

private:
    void CreateControls();
    void CreatePages();
    void ShowAllFields();
    void ShowFields(FieldSet fields);
    FieldTexts TypedTexts() const;
    void OnCommit(SettingField field);
    void OnStep(SettingField field, bool bUp);
    void OnPolarity();
    void OnOutputPort();
    void ShowOutputPage();
    void ShowExecSummary();

    CSettingData* m_pSetting;
    QComboBox* m_pPolarity = nullptr;
    QComboBox* m_pOutput = nullptr;
    CSpinEdit* m_apField[FIELD_COUNT] = {};
    CValueDlg* m_pVoltPage = nullptr;
    COutputCdnDlg* m_pCdnPage = nullptr;
    COutputPulseDlg* m_pPulsePage = nullptr;
    QLabel* m_pExecSummary = nullptr;
};
