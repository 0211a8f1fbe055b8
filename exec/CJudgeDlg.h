#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;

// "Judgement": the judgement and the comment of one step. Set m_nResult and
// m_strComment, run it, and read them back when it ends with OK.
class CJudgeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CJudgeDlg(QWidget* pParent = nullptr);

    // Shows m_nResult and m_strComment; call before running the dialog.
    void OnInitDialog();
    void accept() override;

    int m_nResult = 0;
    QString m_strComment;

private:
    QComboBox* m_pResult = nullptr;
    QPlainTextEdit* m_pComment = nullptr;
};
