/*
 * An application-wide event filter that swallows Alt with a character key before a text input sees
 * the press. Returning true stops the event there, false passes it on. Shortcuts and mnemonics are
 * matched before the key press is delivered, so they still work.
 */
#include "ui/AltKeyFilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

void AltKeyFilter::Install()
{
    static AltKeyFilter* s_pFilter = nullptr;
    // Without an application the pointer stays null, so a later call can still install the filter.
    if (s_pFilter || !qApp)
        return;
    s_pFilter = new AltKeyFilter(qApp);
    qApp->installEventFilter(s_pFilter);
}

bool AltKeyFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    const auto* pKey = static_cast<const QKeyEvent*>(pEvent);
    // AltGr, which types characters, comes with Ctrl on some systems.
    const bool bAltOnly = (pKey->modifiers() & Qt::AltModifier) && !(pKey->modifiers() & Qt::ControlModifier);
    // Keys that carry no text, such as the arrows, pass, so Alt+Down still opens a drop-down.
    if (!bAltOnly || pKey->text().isEmpty())
        return false;
    if (const auto* pCombo = qobject_cast<QComboBox*>(pWatched))
        return pCombo->isEditable();
    return qobject_cast<QLineEdit*>(pWatched) || qobject_cast<QPlainTextEdit*>(pWatched)
           || qobject_cast<QTextEdit*>(pWatched) || qobject_cast<QAbstractSpinBox*>(pWatched);
}
