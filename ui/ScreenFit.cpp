#include "ui/ScreenFit.h"

#include <QDialog>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ScreenFit {

namespace {

// The window manager's frame and title bar come on top of the dialog.
constexpr int kFrameAllowance = 40;

// The dialog's controls move into a widget of the designed size, in the
// order of the Tab key as before.
QWidget* MoveControlsInto(QDialog& dialog, QSize designed)
{
    auto* pContent = new QWidget;
    pContent->setObjectName(QStringLiteral("fittedContent"));
    pContent->setFixedSize(designed);
    for (QWidget* pChild : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (pChild->isWindow())
            continue;
        const bool bShown = !pChild->isHidden();
        pChild->setParent(pContent);
        pChild->setVisible(bShown);
    }
    return pContent;
}

} // namespace

void FitToScreen(QDialog& dialog)
{
    const QScreen* pScreen = dialog.screen() ? dialog.screen() : QApplication::primaryScreen();
    if (!pScreen)
        return;
    const QSize room = pScreen->availableGeometry().size() - QSize(kFrameAllowance, kFrameAllowance);
    const QSize designed = dialog.size();
    if (designed.width() <= room.width() && designed.height() <= room.height())
        return;
    QWidget* pFocus = dialog.focusWidget();
    auto* pScroll = new QScrollArea;
    pScroll->setObjectName(QStringLiteral("fittedScrollArea"));
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls, not to their frame
    pScroll->setWidget(MoveControlsInto(dialog, designed));
    auto* pLayout = new QVBoxLayout(&dialog);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pScroll);
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(room);
    dialog.resize(designed.boundedTo(room));
    // Whatever moves the focus, by key or not, brings its control into view.
    QObject::connect(qApp, &QApplication::focusChanged, pScroll, [pScroll](QWidget*, QWidget* pNow) {
        if (pNow && pScroll->widget()->isAncestorOf(pNow))
            pScroll->ensureWidgetVisible(pNow);
    });
    if (pFocus)
        pFocus->setFocus();
}

} // namespace ScreenFit
