#include "app/CChildFrame.h"

#include "app/IniFile.h"

#include <QTimer>

namespace {

constexpr Qt::WindowStates kSizeStates = Qt::WindowMinimized | Qt::WindowMaximized;

QString StateName(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized)
        return QStringLiteral("MINIMIZE");
    if (state & Qt::WindowMaximized)
        return QStringLiteral("MAXIMIZE");
    return QStringLiteral("RESTORE");
}

} // namespace

CChildFrame::CChildFrame(QWidget* pParent)
    : QMdiSubWindow(pParent)
{
    setObjectName(QStringLiteral("childFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QMdiSubWindow::aboutToActivate, this, &CChildFrame::OnAboutToActivate);
    connect(this, &QMdiSubWindow::windowStateChanged, this, &CChildFrame::OnWindowStateChanged);
}

void CChildFrame::RestoreChildPlacement()
{
    if (!s_bPlacementPending)
        return;
    s_bPlacementPending = false;
    const QString strState = IniReadString(QLatin1String(kIniSectionMdiChild), QLatin1String(kIniKeyMdiChildMaximize), {});
    if (strState == QLatin1String("MAXIMIZE")) {
        ProgramChange change;
        showMaximized();
    }
}

void CChildFrame::ArmPlacementRestore()
{
    s_bPlacementPending = true;
}

// Activating a window lets the area maximise it (when the previous one was
// maximised) and restore the previous one; those are not the user's commands.
// They happen while the activation is handled, before the event loop runs again.
void CChildFrame::OnAboutToActivate()
{
    ++s_nProgramChanges;
    QTimer::singleShot(0, [] { --s_nProgramChanges; });
}

void CChildFrame::OnWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    if (s_nProgramChanges > 0 || (oldState & kSizeStates) == (newState & kSizeStates))
        return;
    IniWriteString(QLatin1String(kIniSectionMdiChild), QLatin1String(kIniKeyMdiChildMaximize), StateName(newState));
}
