/*
 * Ties one document's data to the MDI windows that show it. AddFrame builds a window with its view
 * and connects it back here: the event filter guards the last close, the destroyed signal takes
 * the window out of m_frames, and the view's change signal sets the modified flag and refreshes
 * the other views. Once m_frames is empty the object schedules its own deletion.
 */
#include "app/OpenDocument.h"

#include "app/CChildFrame.h"
#include "app/FileDialogs.h"
#include "app/RecentFileList.h"
#include "ui/MessageService.h"
#include "setup/CKestrixView.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>

OpenDocument::OpenDocument(const QString& strTitle, const RunServices& run, QObject* pParent)
    : QObject(pParent)
    , m_run(run)
    , m_strTitle(strTitle)
{
}

void OpenDocument::SetPathName(const QString& strPath)
{
    // Made absolute so that the kept name does not depend on the working directory.
    m_strPathName = QFileInfo(strPath).absoluteFilePath();
    m_strTitle = QFileInfo(strPath).fileName();
    RecentFileList::Add(m_strPathName);
    UpdateFrameTitles();
}

CChildFrame* OpenDocument::AddFrame(QMdiArea& area)
{
    auto* pFrame = new CChildFrame;
    pFrame->setWindowIcon(QIcon(QStringLiteral(":/icons/kestrix.svg")));
    auto* pView = new CKestrixView(m_Doc, m_run, pFrame);
    pFrame->setWidget(pView);
    area.addSubWindow(pFrame);
    // Listed before the titles are set, so a second window turns the first one's title from
    // "a.ksx" into "a.ksx:1" and gets "a.ksx:2" itself.
    m_frames << pFrame;
    UpdateFrameTitles();
    pView->OnInitialUpdate();
    pFrame->resize(pFrame->sizeHint());
    pFrame->RestoreChildPlacement();
    pFrame->show();
    area.setActiveSubWindow(pFrame);

    pFrame->installEventFilter(this);
    connect(pFrame, &QObject::destroyed, this, &OpenDocument::OnFrameDestroyed);
    connect(pView, &CKestrixView::SettingChanged, this, [this, pView] { OnSettingChanged(pView); });
    return pFrame;
}

bool OpenDocument::SaveModified()
{
    if (!m_bModified)
        return true;
    const QString strName = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
    switch (MessageService::Show(tr("Save changes to %1?").arg(strName), MessageService::YesNoCancel)) {
    case MessageService::AnswerYes:
        // A save that fails or is cancelled gives false as well, so the document stays open with
        // its changes.
        return DoSave(m_strPathName);
    case MessageService::AnswerNo:
        return true;
    default:
        return false;
    }
}

bool OpenDocument::DoSave(const QString& strPath)
{
    QString strTarget = strPath;
    if (strTarget.isEmpty()) {
        const QString strSuggested = m_strPathName.isEmpty() ? m_strTitle + QStringLiteral(".ksx") : m_strPathName;
        // value(0) gives a null parent when the document has no window.
        strTarget = FileDialogs::SaveFileName(m_frames.value(0), strSuggested);
        if (strTarget.isEmpty())
            return false;
    }
    const CDocFileResult result = m_Doc.SaveFile(strTarget);
    if (!result.Ok()) {
        MessageService::Show(result.m_strMessage);
        return false;
    }
    // The new name and the cleared flag come only after a successful write; a failed save under
    // another name leaves both as they were.
    SetPathName(strTarget);
    m_bModified = false;
    return true;
}

void OpenDocument::CloseFrames()
{
    // Makes eventFilter let the closes through, and is not set back; a caller that wants the
    // question asked must call SaveModified first.
    m_bClosing = true;
    // Loops over a copy, because a window destroyed meanwhile is removed from m_frames.
    for (CChildFrame* pFrame : QList<CChildFrame*>(m_frames))
        pFrame->close();
}

// Closing the last window closes the document: ask about unsaved changes first.
bool OpenDocument::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Close && !m_bClosing && m_frames.size() == 1 && m_frames.first() == pWatched
        && !SaveModified()) {
        // Returning true keeps the event from the window, and ignore() tells whoever sent the
        // close that it was refused.
        pEvent->ignore();
        return true;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

void OpenDocument::OnFrameDestroyed(QObject* pFrame)
{
    // When destroyed is emitted only the QObject part of the window is left, so the pointers are
    // compared as QObject and not used otherwise.
    m_frames.removeIf([pFrame](CChildFrame* pOwn) { return static_cast<QObject*>(pOwn) == pFrame; });
    if (m_frames.isEmpty())
        deleteLater();
    else
        UpdateFrameTitles();
}

// The other windows of the document show the new setting and steps too, so
// none of them shows rows that are no longer there.
void OpenDocument::OnSettingChanged(QObject* pChangedView)
{
    m_bModified = true;
    for (CChildFrame* pFrame : m_frames) {
        auto* pView = qobject_cast<CKestrixView*>(pFrame->widget());
        // The view that reported the change is skipped; only the others need the refresh.
        if (pView && pView != pChangedView)
            pView->OnUpdate();
    }
}

void OpenDocument::UpdateFrameTitles()
{
    for (int n = 0; n < m_frames.size(); ++n)
        m_frames[n]->setWindowTitle(m_frames.size() == 1 ? m_strTitle : QStringLiteral("%1:%2").arg(m_strTitle).arg(n + 1));
    emit TitleChanged();
}
