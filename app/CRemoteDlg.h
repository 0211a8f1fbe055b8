#pragma once

#include <QDialog>
#include <QTimer>
#include <optional>

class CDiduzovIntl;
class LinkThread;
class QLabel;
class QLineEdit;

// "Information": the model and whether an instrument is connected. While it
// is open it owns the link: every second it confirms the instrument or looks
// for one, and what it finds stays in effect after it closes. The checks run
// on the link thread, so the dialog never waits on a silent port.
class CRemoteDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kCheckIntervalMs = 1000;

    CRemoteDlg(CDiduzovIntl& cntl, LinkThread& link, int& nMachineType, QWidget* pParent = nullptr,
               int nCheckIntervalMs = kCheckIntervalMs);

    void done(int nResult) override;

private:
    // What one check found; empty members change nothing on the dialog.
    struct Check {
        std::optional<bool> bConnected;
        std::optional<int> nMachineType;
    };

    void OnInitDialog();
    void OnTimer();
    void OnChecked(const Check& check);
    void OnRetry();
    static Check CheckLink(CDiduzovIntl& cntl);
    void ShowConnected(bool bConnected);
    void ShowModelName();

    CDiduzovIntl& m_Cntl;
    LinkThread& m_Link;
    int& m_nMachineType;
    const int m_nCheckIntervalMs;
    QLabel* m_pModelName = nullptr;
    QLineEdit* m_pConnection = nullptr;
    QTimer m_checkTimer;
    bool m_bDone = false;
};
