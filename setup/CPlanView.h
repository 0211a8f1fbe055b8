#pragma once

#include "lab/TestPlan.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
struct RunServices;

// The window of a test plan: its header, its ports as a list (name, kind,
// coupling, level, kV, kHz, polarities, time, criterion, deviations,
// steps), the buttons that add, edit, remove and order them, the plan's
// total steps and time, saving, and "Test Plan...".
class CPlanView : public QWidget
{
    Q_OBJECT

public:
    CPlanView(TestPlan plan, const QString& strPath, const RunServices& run, QWidget* pParent = nullptr);

    const TestPlan& Plan() const { return m_plan; }
    QString PathName() const { return m_strPath; }
    // "Plan NAME.ksp", with "*" while it has changes not saved.
    QString Title() const;
    bool IsModified() const { return m_bModified; }

    // Saves under strPath, or under a name the user picks when it is empty;
    // false when not saved.
    bool Save(const QString& strPath);
    // Asks whether to save changes; false keeps the window open.
    bool SaveModified();

    void OnAddPort();
    void OnEditPort();
    void OnRemovePort();
    void OnMovePort(int nBy);
    void OnTestPlan();

signals:
    // The title changed: the file's name, or whether it has changes.
    void TitleChanged();
    // The plan was saved under strPath.
    void Saved(const QString& strPath);

private:
    void CreateControls();
    QLineEdit* AddHeaderField(class QGridLayout& grid, int nRow, int nColumn, const QString& strLabel,
                              QString TestPlan::*pField);
    void FillPortList();
    void SetModified();
    int CurrentPort() const;

    TestPlan m_plan;
    QString m_strPath;
    const RunServices& m_run;
    bool m_bModified = false;
    QTableWidget* m_pPorts = nullptr;
    QComboBox* m_pCriterion = nullptr;
    QLabel* m_pTotals = nullptr;
};
