/*
 * Lets the operator judge one step. The caller's values sit in members: OnInitDialog copies them
 * into the controls, and accept checks the controls and copies them back, so Cancel leaves the
 * members as they were. While the dialog is open, the criterion and the observed class together
 * give a rule result. Choosing a class presets the result from it, and a result that departs from
 * it opens the reason field, which accept then insists on.
 */
#include "exec/CJudgeDlg.h"

#include "data/CExecData.h"
#include "exec/ChoiceCombo.h"
#include "ui/AccessibleNames.h"
#include "ui/KeyboardFocusShown.h"
#include "ui/FormPlacer.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace PerformanceCriteria;

namespace {

// The label sits in a fixed column at x 10, two units below the top of the edit: an edit at y 155
// gets its label at y 157.
QLineEdit* AddEdit(const FormPlacer& form, QWidget* pParent, const QString& strLabel, QRect rect, const QString& strName)
{
    QLabel* pLabel = form.AddLabel(strLabel, {10, rect.y() + 2, 50, 8});
    auto* pEdit = new QLineEdit(pParent);
    form.Place(pEdit, rect, strName);
    pEdit->setAccessibleName(strLabel);
    pLabel->setBuddy(pEdit);
    return pEdit;
}

} // namespace

CJudgeDlg::CJudgeDlg(QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName(QStringLiteral("judgeDialog"));
    setWindowTitle(QStringLiteral("Judgement"));
    const FormPlacer form(*this);
    setFixedSize(form.Rect({0, 0, 243, 232}).size());

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    form.Place(pOk, {127, 211, 50, 14}, QStringLiteral("okButton"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    form.Place(pCancel, {181, 211, 50, 14}, QStringLiteral("cancelButton"));
    m_pResult = AddChoiceCombo(this, form.AddLabel(QStringLiteral("Judgement"), {10, 15, 50, 8}),
                               QStringLiteral("resultCombo"), form.Rect({60, 13, 100, 12}));
    QLabel* pCommentLabel = form.AddLabel(QStringLiteral("Comment"), {10, 40, 50, 8});
    // Enter makes a new line; lines do not wrap.
    m_pComment = new QPlainTextEdit(this);
    form.Place(m_pComment, {60, 40, 170, 90}, QStringLiteral("commentEdit"));
    m_pComment->setAccessibleName(QStringLiteral("Comment"));
    pCommentLabel->setBuddy(m_pComment);
    m_pComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of typing a tab character, so the tab chain set
    // below does not get stuck here.
    m_pComment->setTabChangesFocus(true);
    m_pObserved = AddChoiceCombo(this, form.AddLabel(QStringLiteral("Observed"), {10, 140, 50, 8}),
                                 QStringLiteral("observedCombo"), form.Rect({60, 138, 170, 12}));
    m_pEffect = AddEdit(form, this, QStringLiteral("Effect"), {60, 155, 170, 12}, QStringLiteral("effectEdit"));
    m_pDuration = AddEdit(form, this, QStringLiteral("Duration [s]"), {60, 172, 60, 12}, QStringLiteral("durationEdit"));
    m_pReason = AddEdit(form, this, QStringLiteral("Reason"), {60, 189, 170, 12}, QStringLiteral("reasonEdit"));
    m_pReason->setPlaceholderText(QStringLiteral("why the result departs from the rule"));

    QWidget* pPrevious = pOk;
    for (QWidget* pNext :
         std::initializer_list<QWidget*>{pCancel, m_pResult, m_pComment, m_pObserved, m_pEffect, m_pDuration, m_pReason}) {
        setTabOrder(pPrevious, pNext);
        pPrevious = pNext;
    }
    connect(pOk, &QPushButton::clicked, this, &CJudgeDlg::accept);
    connect(pCancel, &QPushButton::clicked, this, &CJudgeDlg::reject);
    FillChoiceCombo(*m_pResult, kResultChoices);
    FillChoiceCombo(*m_pObserved, kObservedChoices);
    // Connected after both combos are filled, so filling them does not run these slots.
    connect(m_pObserved, &QComboBox::currentIndexChanged, this, &CJudgeDlg::OnObservedChanged);
    connect(m_pResult, &QComboBox::currentIndexChanged, this, &CJudgeDlg::ShowReason);
    // Tab still starts at OK, but the dialog opens on what is to be judged.
    m_pResult->setFocus();
    KeyboardFocusShown::Install(*this);
}

void CJudgeDlg::OnInitDialog()
{
    SelectChoice(*m_pResult, m_nResult);
    m_pComment->setPlainText(m_strComment);
    {
        // Without the blocker, selecting the stored class would run OnObservedChanged, which would
        // replace a stored result that departs from the rule with the rule's own.
        const QSignalBlocker quiet(m_pObserved);
        SelectChoice(*m_pObserved, int(m_nObserved));
    }
    m_pEffect->setText(m_strEffect);
    m_pDuration->setText(m_effectSeconds ? QString::number(*m_effectSeconds) : QString());
    m_pReason->setText(m_strReason);
    // Has to come after both combos are set: the class was selected silently, and a call caused by
    // selecting the result still saw the previous class.
    ShowReason();
    setWindowTitle(QStringLiteral("Judgement - Step %1").arg(m_nStep + 1));
    AccessibleNames::DescribeValues(*this);
}

// With a criterion, the class chosen gives the result.
void CJudgeDlg::OnObservedChanged()
{
    if (const int nRule = RuleResult(); nRule != RESULT_NONE)
        SelectChoice(*m_pResult, nRule);
    // Called even though a changed result already triggers it: when the new rule result is the one
    // already selected, the combo sends no signal, yet the reason field may have to close.
    ShowReason();
}

// Works from the class now selected in the combo, not from m_nObserved, which stays at its old
// value until accept.
int CJudgeDlg::RuleResult() const
{
    return Decide(m_nCriterion, Observed(SelectedChoice(*m_pObserved)));
}

// A reason is asked for only where the result departs from the rule.
void CJudgeDlg::ShowReason()
{
    const int nRule = RuleResult();
    m_pReason->setEnabled(nRule != RESULT_NONE && SelectedChoice(*m_pResult) != nRule);
}

void CJudgeDlg::accept()
{
    const QString strDuration = m_pDuration->text().trimmed();
    // Empty text counts as valid and skips the parsing, which otherwise sets the flag. "2.5"
    // passes, "abc" and "2,5" fail to parse, and "-1" parses but is refused for being below 0.
    bool bNumber = strDuration.isEmpty();
    const double dSeconds = bNumber ? 0 : strDuration.toDouble(&bNumber);
    if (!bNumber || dSeconds < 0) {
        MessageService::Show(QStringLiteral("The duration is a number of seconds, 0 or more, or empty when unknown."));
        m_pDuration->setFocus();
        return;
    }
    // The enabled state set by ShowReason serves as the test for a departure from the rule. Spaces
    // alone do not count as a reason.
    if (m_pReason->isEnabled() && m_pReason->text().trimmed().isEmpty()) {
        MessageService::Show(QStringLiteral("A result other than the decision rule's needs a reason."));
        m_pReason->setFocus();
        return;
    }
    // Members are written only once the checks have passed, so a refused OK changes none of them.
    m_nResult = SelectedChoice(*m_pResult);
    m_strComment = m_pComment->toPlainText();
    m_nObserved = Observed(SelectedChoice(*m_pObserved));
    m_strEffect = m_pEffect->text();
    // An empty field is stored as no value, which keeps an unknown duration apart from one of 0
    // seconds.
    m_effectSeconds = strDuration.isEmpty() ? std::nullopt : std::optional<double>(dSeconds);
    // Text typed earlier stays in the field after it is disabled. It is dropped here, so a result
    // that agrees with the rule carries no leftover reason.
    m_strReason = m_pReason->isEnabled() ? m_pReason->text().trimmed() : QString();
    QDialog::accept();
}
