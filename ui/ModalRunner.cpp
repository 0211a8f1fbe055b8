#include "ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace {

ModalRunner::Runner& CurrentRunner()
{
    static ModalRunner::Runner runner;
    return runner;
}

// The window manager does not always activate the window under a closed
// dialog, and then the keys go nowhere. A control that the dialog itself
// gave the focus to (a window it chose) keeps it.
void GiveFocusBack(QWidget* pOpener, const QDialog& dialog)
{
    if (!pOpener || !pOpener->isVisible())
        return;
    const QWidget* pFocus = QApplication::focusWidget();
    if (pFocus && !pFocus->isWindow() && pFocus != pOpener && pFocus->window() != &dialog)
        return;
    pOpener->window()->activateWindow();
    pOpener->setFocus(Qt::OtherFocusReason);
}

} // namespace

int ModalRunner::Run(QDialog& dialog)
{
    const QPointer<QWidget> pOpener = QApplication::focusWidget();
    const int nResult = CurrentRunner() ? CurrentRunner()(dialog) : dialog.exec();
    GiveFocusBack(pOpener, dialog);
    return nResult;
}

void ModalRunner::SetRunner(Runner runner)
{
    CurrentRunner() = std::move(runner);
}
