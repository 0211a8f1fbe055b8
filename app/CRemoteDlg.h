#pragma once

#include <QDialog>
#include <QTimer>

class CDiduzovIntl;
class QLabel;
class QLineEdit;

// "Information": the model and whether an instrument is connected. While it
// is open it owns the link: every second it confirms the instrument or looks
// for one, and what it finds stays in effect after it closes.
class CRemoteDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kCheckIntervalMs = 1000;

    CRemoteDlg(CDiduzovIntl& cntl, int& nMachineType, QWidget* pParent = nullptr);

    void done(int nResult) override;

private:
    void OnInitDialog();
    void OnTimer();
    void OnRetry();
    bool IsPortOpen() const;
    void ShowConnected(bool bConnected);
    void ShowModelName();

    CDiduzovIntl& m_Cntl;
    int& m_nMachineType;
    QLabel* m_pModelName = nullptr;
    QLineEdit* m_pConnection = nullptr;
    QTimer m_checkTimer;
};
