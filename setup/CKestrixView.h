#pragma once

#include <QHash>
#include <QScrollArea>

class CKestrixDoc;
class CSettingData;
class QLabel;
class ValueLabel;
class QPushButton;
class RowListView;
class StepListModel;
struct RunServices;

// The form of every setting window: a read-only summary of the setting, the
// model it was made for and the list of its steps, with "Test..." and
// "Settings..." leading on.
class CKestrixView : public QScrollArea
{
    Q_OBJECT

public:
    CKestrixView(CKestrixDoc& doc, const RunServices& run, QWidget* pParent = nullptr);

    CKestrixDoc& GetDocument() const { return m_doc; }
    // Fills the whole form from the document.
    void OnInitialUpdate();
    // Shows the document's setting and steps afresh.
    void OnUpdate();

    QSize sizeHint() const override;

    // "Test..." and "Settings...", also reached from the menu.
    void OnTestButton();
    void OnSettingsButton();

signals:
    // The setting was edited and the steps regenerated: the document is modified.
    void SettingChanged();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void CreateForm();
    void ShowSettingSummary(const CSettingData& setting);
    void InitStepList();
    void FillStepList();
    void OnSize(QSize client);

    CKestrixDoc& m_doc;
    const RunServices& m_run;
    QWidget* m_pForm = nullptr;
    QLabel* m_pModelName = nullptr;
    QHash<int, ValueLabel*> m_valueFields; // by item code
    QPushButton* m_pSettingsButton = nullptr;
    RowListView* m_pStepList = nullptr;
    StepListModel* m_pStepModel = nullptr;
    QSize m_templateSize;
};
