#pragma once

#include "run/MonitorSetup.h"

#include <QDialog>
#include <vector>

class QSpinBox;
class QTableWidget;

// "Monitors": the automatic monitors of the EUT, one a row, each with the
// choice to pause the run when it sees the EUT fail, and the interval of
// their checks. OK refuses a monitor that does not read, naming it.
class CMonitorsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CMonitorsDlg(const std::vector<MonitorSetup>& setups, QWidget* pParent = nullptr);

    std::vector<MonitorSetup> Setups() const { return m_setups; }
    void accept() override;

private:
    void AddRow(const QString& strSetup, bool bPause);

    QTableWidget* m_pTable = nullptr;
    QSpinBox* m_pInterval = nullptr;
    std::vector<MonitorSetup> m_setups;
};
