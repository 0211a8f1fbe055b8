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
// dialog, and then the keys go nowhere.
void GiveFocusBack(QWidget* pOpener)
{
    if (!pOpener || !pOpener->isVisible())
        return;
    pOpener->window()->activateWindow();
    pOpener->setFocus(Qt::OtherFocusReason);
}

} // namespace

int ModalRunner::Run(QDialog& dialog)
{
    const QPointer<QWidget> pOpener = QApplication::focusWidget();
    const int nResult = CurrentRunner() ? CurrentRunner()(dialog) : dialog.exec();
    GiveFocusBack(pOpener);
    return nResult;
}

void ModalRunner::SetRunner(Runner runner)
{
    CurrentRunner() = std::move(runner);
}
