#include "setup/CSpinEdit.h"

#include "setup/NumericFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QValidator>

namespace {

// Filters every change, typed or pasted, before the edit takes it.
class NumericValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& strInput, int& nPos) const override
    {
        const QString strFiltered = FilterNumericText(strInput, nPos);
        if (strFiltered != strInput) {
            nPos = FilteredCaret(strInput, strFiltered, nPos);
            strInput = strFiltered;
        }
        return Acceptable;
    }
};

} // namespace

CSpinEdit::CSpinEdit(const QString& strObjectName, const QString& strName, QWidget* pParent)
    : QWidget(pParent)
    , m_pEdit(new QLineEdit(this))
{
    setObjectName(strObjectName + QStringLiteral("Spin"));
    m_pEdit->setObjectName(strObjectName);
    m_pEdit->setAccessibleName(strName);
    m_pEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pEdit->setValidator(new NumericValidator(m_pEdit));
    m_pEdit->installEventFilter(this);
    setFocusProxy(m_pEdit);
    m_pUp = AddArrow(Qt::UpArrow, strName + QStringLiteral(" up"), true);
    m_pDown = AddArrow(Qt::DownArrow, strName + QStringLiteral(" down"), false);
    connect(m_pEdit, &QLineEdit::textEdited, this, [this] { m_bTyped = true; });
    connect(m_pEdit, &QLineEdit::textChanged, this, &CSpinEdit::OnTextChanged);
}

// The arrows take no focus, so a click steps the value being typed without
// leaving the edit.
QToolButton* CSpinEdit::AddArrow(Qt::ArrowType arrow, const QString& strName, bool bUp)
{
    auto* pArrow = new QToolButton(this);
    pArrow->setObjectName(m_pEdit->objectName() + (bUp ? QStringLiteral("Up") : QStringLiteral("Down")));
    pArrow->setAccessibleName(strName);
    pArrow->setArrowType(arrow);
    pArrow->setFocusPolicy(Qt::NoFocus);
    pArrow->setAutoRepeat(true);
    connect(pArrow, &QToolButton::clicked, this, [this, bUp] { Step(bUp); });
    return pArrow;
}

void CSpinEdit::Place(QRect edit, QRect spin)
{
    const QRect whole = edit.united(spin);
    setGeometry(whole);
    m_pEdit->setGeometry(edit.translated(-whole.topLeft()));
    const QRect arrows = spin.translated(-whole.topLeft());
    const int nUpHeight = arrows.height() / 2;
    m_pUp->setGeometry(arrows.x(), arrows.y(), arrows.width(), nUpHeight);
    m_pDown->setGeometry(arrows.x(), arrows.y() + nUpHeight, arrows.width(), arrows.height() - nUpHeight);
}

QString CSpinEdit::Text() const
{
    return m_pEdit->text();
}

// The text shown is kept as the filter lets it stand, so that a value the
// filter alters (a negative one from a file) is not taken as changed.
void CSpinEdit::ShowText(const QString& strText)
{
    const QSignalBlocker blocker(m_pEdit);
    m_pEdit->setText(strText);
    m_strShown = m_pEdit->text();
    m_bTyped = false;
}

void CSpinEdit::CommitPending()
{
    if (m_bTyped || m_pEdit->text() != m_strShown)
        emit CommitRequested();
}

// A change while the edit is not the focus field of its window (a screen
// reader or a tool setting the text) will not be left, so it commits at once.
void CSpinEdit::OnTextChanged()
{
    if (window()->focusWidget() != m_pEdit)
        CommitPending();
}

// What any field of the window shows is committed first, so a step goes
// from committed values.
void CSpinEdit::Step(bool bUp)
{
    for (CSpinEdit* pField : window()->findChildren<CSpinEdit*>())
        pField->CommitPending();
    emit StepRequested(bUp);
}

bool CSpinEdit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pEdit) {
        if (pEvent->type() == QEvent::FocusOut) {
            CommitPending();
        } else if (pEvent->type() == QEvent::KeyPress) {
            const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
            if (nKey == Qt::Key_Up || nKey == Qt::Key_Down) {
                Step(nKey == Qt::Key_Up);
                return true;
            }
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
