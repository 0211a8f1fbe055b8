#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A right-aligned numeric edit with an up/down spin beside it. Typing is
// filtered to digits and one decimal point. Leaving the edit asks for a
// commit when it was typed in, or when its text is not the one of the value
// shown, however the text got there; the spin's arrows, and the up and down
// arrow keys in the edit, ask for a step. The owner applies its rules and
// shows the result with ShowText.
class CSpinEdit : public QWidget
{
    Q_OBJECT

public:
    // strName names the edit for people and tools ("TEST TIME h"); the
    // arrows are that name with "up" and "down".
    CSpinEdit(const QString& strObjectName, const QString& strName, QWidget* pParent);

    // Places the edit and the spin on their rectangles in the parent.
    void Place(QRect edit, QRect spin);

    QString Text() const;
    // Shows a stored value; the text counts as committed.
    void ShowText(const QString& strText);
    // Asks for a commit when the text was typed or differs from the one last
    // shown.
    void CommitPending();
    QLineEdit* Edit() const { return m_pEdit; }

signals:
    void CommitRequested();
    void StepRequested(bool bUp);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QToolButton* AddArrow(Qt::ArrowType arrow, const QString& strName, bool bUp);
    void OnTextChanged();
    void Step(bool bUp);

    QLineEdit* m_pEdit;
    QToolButton* m_pUp;
    QToolButton* m_pDown;
    QString m_strShown;
    bool m_bTyped = false;
};
