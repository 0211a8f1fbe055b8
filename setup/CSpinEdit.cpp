#include "setup/CSpinEdit.h"

#include "setup/NumericFilter.h"

#include <QKeyEvent>
#include <QLineEdit>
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
    connect(pArrow, &QToolButton::clicked, this, [this, bUp] { emit StepRequested(bUp); });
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

void CSpinEdit::ShowText(const QString& strText)
{
    m_pEdit->setText(strText);
    m_bTyped = false;
}

void CSpinEdit::CommitTyped()
{
    if (m_bTyped)
        emit CommitRequested();
}

bool CSpinEdit::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pEdit) {
        if (pEvent->type() == QEvent::FocusOut) {
            CommitTyped();
        } else if (pEvent->type() == QEvent::KeyPress) {
            const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
            if (nKey == Qt::Key_Up || nKey == Qt::Key_Down) {
                emit StepRequested(nKey == Qt::Key_Up);
                return true;
            }
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}
