#pragma once

#include "lab/PerformanceCriteria.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "Judgement": the judgement and the comment of one step, and what was
// observed of the EUT: its class, the effect and how long it lasted. Set the
// members, run it, and read them back when it ends with OK. With a required
// criterion the result follows the decision rule as the class is chosen; a
// result against the rule needs a reason.
class CJudgeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CJudgeDlg(QWidget* pParent = nullptr);

    // Shows the members; call before running the dialog.
    void OnInitDialog();
    void accept() override;

    int m_nStep = 0; // the step judged, from 0
    int m_nResult = 0;
    QString m_strComment;
    PerformanceCriteria::Criterion m_nCriterion = PerformanceCriteria::Criterion::None;
    PerformanceCriteria::Observed m_nObserved = PerformanceCriteria::Observed::None;
    QString m_strEffect;
    std::optional<double> m_effectSeconds; // none when unknown
    QString m_strReason;                    // why the result departs from the rule

private:
    void OnObservedChanged();
    // The rule's result for the class chosen; RESULT_NONE when it gives none.
    int RuleResult() const;
    void ShowReason();

    QComboBox* m_pResult = nullptr;
    QPlainTextEdit* m_pComment = nullptr;
    QComboBox* m_pObserved = nullptr;
    QLineEdit* m_pEffect = nullptr;
    QLineEdit* m_pDuration = nullptr;
    QLineEdit* m_pReason = nullptr;
};
