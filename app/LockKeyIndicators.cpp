/*
 * Adds one label per lock key to the status bar and keeps its enabled state in step with the
 * keyboard. The constructor installs the object as an event filter on the whole application;
 * eventFilter picks out the events that matter and calls Update, which asks the static reader,
 * shared by all instances, or LockKeyStates::Read when none is set.
 */
#include "app/LockKeyIndicators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>

namespace {

// The order must match abOn in Update, since the index alone ties a pane to its state.
const char* const kIndicators[] = {"CAP", "NUM", "SCRL"};

bool IsLockKey(const QEvent* pEvent)
{
    if (pEvent->type() != QEvent::KeyPress && pEvent->type() != QEvent::KeyRelease)
        return false;
    const int nKey = static_cast<const QKeyEvent*>(pEvent)->key();
    return nKey == Qt::Key_CapsLock || nKey == Qt::Key_NumLock || nKey == Qt::Key_ScrollLock;
}

} // namespace

LockKeyIndicators::LockKeyIndicators(QStatusBar& bar)
    : QObject(&bar)
{
    for (size_t n = 0; n < m_panes.size(); ++n) {
        auto* pPane = new QLabel(QLatin1String(kIndicators[n]), &bar);
        pPane->setObjectName(QStringLiteral("indicator%1").arg(QLatin1String(kIndicators[n])));
        pPane->setAlignment(Qt::AlignCenter);
        pPane->setMinimumWidth(pPane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 12);
        pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar.addPermanentWidget(pPane);
        m_panes[n] = pPane;
    }
    qApp->installEventFilter(this);
    Update();
}

// Takes effect at the next Update; the panes are not refreshed here.
void LockKeyIndicators::SetReader(Reader reader)
{
    s_reader = std::move(reader);
}

void LockKeyIndicators::Update()
{
    const LockKeyStates states = s_reader ? s_reader() : LockKeyStates::Read();
    const bool abOn[] = {states.bCaps, states.bNum, states.bScroll};
    for (size_t n = 0; n < m_panes.size(); ++n)
        m_panes[n]->setEnabled(abOn[n]);
}

bool LockKeyIndicators::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Lock keys pressed while another program has the focus send no key events here, so activation
    // reads the states anew.
    if (IsLockKey(pEvent) || pEvent->type() == QEvent::ApplicationActivate)
        Update();
    return QObject::eventFilter(pWatched, pEvent);
}
