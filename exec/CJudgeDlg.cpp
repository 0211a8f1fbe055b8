#include "exec/CJudgeDlg.h"

#include "data/CExecData.h"
#include "exec/ChoiceCombo.h"
#include "ui/FormPlacer.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

CJudgeDlg::CJudgeDlg(QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("judgeDialog"));
    setWindowTitle(QStringLiteral("Judgement"));
    const FormPlacer form(*this);
    setFixedSize(form.Rect({0, 0, 243, 162}).size());

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    form.Place(pOk, {127, 141, 50, 14}, QStringLiteral("okButton"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    form.Place(pCancel, {181, 141, 50, 14}, QStringLiteral("cancelButton"));
    QLabel* pResultLabel = form.AddLabel(QStringLiteral("Judgement"), {10, 15, 50, 8});
    m_pResult = new QComboBox(this);
    form.Place(m_pResult, {60, 13, 100, 12}, QStringLiteral("resultCombo"));
    m_pResult->setAccessibleName(QStringLiteral("Judgement"));
    pResultLabel->setBuddy(m_pResult);
    QLabel* pCommentLabel = form.AddLabel(QStringLiteral("Comment"), {10, 40, 50, 8});
    // Enter makes a new line; lines do not wrap.
    m_pComment = new QPlainTextEdit(this);
    form.Place(m_pComment, {60, 40, 170, 90}, QStringLiteral("commentEdit"));
    m_pComment->setAccessibleName(QStringLiteral("Comment"));
    pCommentLabel->setBuddy(m_pComment);
    m_pComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pComment->setTabChangesFocus(true);

    setTabOrder(pOk, pCancel);
    setTabOrder(pCancel, m_pResult);
    setTabOrder(m_pResult, m_pComment);
    connect(pOk, &QPushButton::clicked, this, &CJudgeDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CJudgeDlg::reject);
    FillChoiceCombo(*m_pResult, kResultChoices);
    // Tab still starts at OK, but the dialog opens on what is to be judged.
    m_pResult->setFocus();
}

void CJudgeDlg::OnInitDialog()
{
    SelectChoice(*m_pResult, m_nResult);
    m_pComment->setPlainText(m_strComment);
}

void CJudgeDlg::accept()
{
    m_nResult = SelectedChoice(*m_pResult);
    m_strComment = m_pComment->toPlainText();
    QDialog::accept();
}
