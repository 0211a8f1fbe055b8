/*
 * Connects the commands of the main frame to two kinds of content: OpenDocument objects, which can
 * have several windows, and test plans, each with a CPlanView in a subwindow of its own. Files
 * chosen by the user go through OpenFile(), which picks the kind by suffix. Either way a file
 * already open is brought to the front; otherwise it is read, then shown or refused. No list of
 * open windows is stored: Documents() and PlanViews() work it out afresh from the child objects
 * and the MDI area.
 */
#include "app/DocumentWindows.h"

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/FileDialogs.h"
#include "app/OpenDocument.h"
#include "app/RecentFileList.h"
#include "exec/RestoreOffer.h"
#include "records/JournalFolder.h"
#include "exec/RunServices.h"
#include "setup/CKestrixView.h"
#include "setup/CPlanView.h"
#include "data/LoadResult.h"
#include "ui/MessageService.h"

#include <QEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

// The frame, the two numbers and run are kept as references and must outlive this object. The
// frame must already have its actions, as Action() gives nullptr for an id it does not know.
DocumentWindows::DocumentWindows(CMainFrame& frame, const int& nMachineType, const int& nHWVersion,
                                 const RunServices& run, QObject* pParent)
    : QObject(pParent)
    , m_frame(frame)
    , m_nMachineType(nMachineType)
    , m_nHWVersion(nHWVersion)
    , m_run(run)
{
    connect(frame.Action(ID_FILE_NEW), &QAction::triggered, this, &DocumentWindows::OnFileNew);
    connect(frame.Action(ID_FILE_NEW_PLAN), &QAction::triggered, this, &DocumentWindows::OnFileNewPlan);
    connect(frame.Action(ID_TEST_PLAN), &QAction::triggered, this, [this] {
        if (CPlanView* pPlan = ActivePlanView())
            pPlan->OnTestPlan();
    });
    connect(frame.Action(ID_FILE_OPEN), &QAction::triggered, this, &DocumentWindows::OnFileOpen);
    connect(frame.Action(ID_FILE_CLOSE), &QAction::triggered, this, &DocumentWindows::OnFileClose);
    connect(frame.Action(ID_FILE_SAVE), &QAction::triggered, this, &DocumentWindows::OnFileSave);
    connect(frame.Action(ID_FILE_SAVE_AS), &QAction::triggered, this, &DocumentWindows::OnFileSaveAs);
    connect(frame.Action(ID_WINDOW_NEW), &QAction::triggered, this, &DocumentWindows::OnWindowNew);
    connect(frame.Action(ID_SETTINGS), &QAction::triggered, this, [this] {
        if (CKestrixView* pView = ActiveView())
            pView->OnSettingsButton();
    });
    connect(frame.Action(ID_TEST), &QAction::triggered, this, [this] {
        if (CKestrixView* pView = ActiveView())
            pView->OnTestButton();
    });
    connect(&frame, &CMainFrame::OpenFileRequested, this, &DocumentWindows::OpenFile);
    frame.SetCloseQuery([this] { return SaveAllModified(); });
}

OpenDocument* DocumentWindows::AddDocument(std::unique_ptr<OpenDocument> pNewDoc)
{
    // Ownership passes from the unique_ptr to the Qt parent. Being a direct child is also what
    // lets Documents() find the document, once AddFrame() has given it a window.
    OpenDocument* pDoc = pNewDoc.release();
    pDoc->setParent(this);
    connect(pDoc, &OpenDocument::TitleChanged, &m_frame, &CMainFrame::UpdateFrame);
    connect(pDoc, &OpenDocument::TitleChanged, &m_frame, &CMainFrame::UpdateRecentFiles);
    pDoc->AddFrame(*m_frame.MdiArea());
    return pDoc;
}

OpenDocument* DocumentWindows::OnFileNew()
{
    auto pDoc = std::make_unique<OpenDocument>(m_template.NextUntitledTitle(), m_run);
    pDoc->m_Doc.OnNewDocument(static_cast<uint32_t>(m_nMachineType), m_nHWVersion);
    return AddDocument(std::move(pDoc));
}

void DocumentWindows::OnFileOpen()
{
    const QString strPath = FileDialogs::OpenFileName(&m_frame);
    if (!strPath.isEmpty())
        OpenFile(strPath);
}

CPlanView* DocumentWindows::OnFileNewPlan()
{
    TestPlan plan;
    plan.m_ulMachineType = uint32_t(m_nMachineType);
    return AddPlanWindow(std::move(plan), {});
}

namespace {

// A window larger than the area, or placed past its edge, would hide its
// title and buttons: it shrinks to the area and moves into it.
void KeepInside(QMdiSubWindow& window, const QMdiArea& area)
{
    const QRect visible = area.viewport()->rect();
    window.resize(window.size().boundedTo(visible.size()));
    // The resize has to come first, because std::clamp() needs a lower bound no greater than the
    // upper one. In an area of 800 by 600, a window of 900 by 480 at x = 50 shrinks to 800 by 480;
    // x may then only be 0, and y may run from 0 to 120.
    const QPoint topLeft(std::clamp(window.x(), 0, visible.width() - window.width()),
                         std::clamp(window.y(), 0, visible.height() - window.height()));
    window.move(topLeft);
}

} // namespace

CPlanView* DocumentWindows::AddPlanWindow(TestPlan plan, const QString& strPath)
{
    auto* pView = new CPlanView(std::move(plan), strPath, m_run);
    QMdiSubWindow* pFrame = m_frame.MdiArea()->addSubWindow(pView);
    pFrame->setObjectName(QStringLiteral("planFrame"));
    // Closing deletes the subwindow and the view in it, and so takes the plan out of PlanViews().
    pFrame->setAttribute(Qt::WA_DeleteOnClose);
    pFrame->setWindowTitle(pView->Title());
    // Lets eventFilter() see the close event before the subwindow does.
    pFrame->installEventFilter(this);
    connect(pView, &CPlanView::TitleChanged, this, [this, pView, pFrame] {
        pFrame->setWindowTitle(pView->Title());
        m_frame.UpdateFrame();
    });
    connect(pView, &CPlanView::Saved, this, [this](const QString& strSaved) {
        RecentFileList::Add(strSaved);
        m_frame.UpdateRecentFiles();
    });
    // At least 900 by 480, which can be more than the area offers; KeepInside() below then cuts it
    // down.
    pFrame->resize(pView->sizeHint().expandedTo(QSize(900, 480)));
    pFrame->show();
    KeepInside(*pFrame, *m_frame.MdiArea());
    m_frame.UpdateFrame();
    return pView;
}

// The file's message; a file that cannot be read leaves the recent-file list.
void DocumentWindows::Refuse(const QString& strFullPath, const CDocFileResult& result)
{
    if (result.m_nCode == CDocFileResult::DOC_FILE_ERROR) {
        RecentFileList::Remove(strFullPath);
        m_frame.UpdateRecentFiles();
    }
    MessageService::Show(result.m_strMessage);
}

// As a setting file: refused whole when damaged, and when made for another machine type.
CPlanView* DocumentWindows::OpenPlanFile(const QString& strFullPath)
{
    for (CPlanView* pView : PlanViews()) {
        if (pView->PathName() == strFullPath) {
            // addSubWindow() made the subwindow the parent of the view, so the cast leads from the
            // view back to its window.
            m_frame.MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pView->parentWidget()));
            return pView;
        }
    }
    CDocFileResult result;
    std::optional<TestPlan> plan = TestPlan::Read(strFullPath, result);
    // A plan that was read well can still be for another machine type. Its result is replaced, so
    // that one test below handles both kinds of refusal. That test also guards the use of *plan
    // further down, which relies on Read() setting a failing result whenever it returns no plan.
    if (plan && plan->m_ulMachineType != uint32_t(m_nMachineType))
        result = CDocFileResult::Refused(LOAD_OTHER_MACHINE);
    if (!result.Ok()) {
        Refuse(strFullPath, result);
        return nullptr;
    }
    RecentFileList::Add(strFullPath);
    m_frame.UpdateRecentFiles();
    return AddPlanWindow(std::move(*plan), strFullPath);
}

bool DocumentWindows::OpenFile(const QString& strPath)
{
    const QString strFullPath = QFileInfo(strPath).absoluteFilePath();
    // suffix() is the part after the last dot, without the dot, so kSuffix must be written without
    // one too. Files with other suffixes are opened as settings.
    if (QFileInfo(strFullPath).suffix().compare(TestPlan::kSuffix, Qt::CaseInsensitive) == 0)
        return OpenPlanFile(strFullPath) != nullptr;
    return OpenDocumentFile(strFullPath) != nullptr;
}

OpenDocument* DocumentWindows::OpenDocumentFile(const QString& strPath)
{
    // OpenFile() passes an absolute path already, but this method is public and can be given a
    // relative one; matching against open documents needs the full path.
    const QString strFullPath = QFileInfo(strPath).absoluteFilePath();
    std::vector<CMyDocTemplate::OpenDoc> openDocs;
    // One list serves both for filling openDocs and for looking up the match. nMatch is an index
    // into openDocs, so both must keep the same order and length.
    const QList<OpenDocument*> documents = Documents();
    for (const OpenDocument* pDoc : documents)
        openDocs.push_back({pDoc->PathName(), pDoc->IsModified()});
    int nMatch = -1;
    if (CMyDocTemplate::MatchDocType(strFullPath, openDocs, &nMatch) == CMyDocTemplate::yesAlreadyOpen) {
        // Documents() leaves out documents without windows, so there is a first window to
        // activate.
        m_frame.MdiArea()->setActiveSubWindow(documents[nMatch]->Frames().value(0));
        return documents[nMatch];
    }

    // Until AddDocument() takes it over, the document belongs to this pointer. A refused file
    // therefore returns with the document destroyed and no window opened.
    auto pDoc = std::make_unique<OpenDocument>(QFileInfo(strFullPath).fileName(), m_run);
    const CDocFileResult result = pDoc->m_Doc.OpenFile(strFullPath, static_cast<uint32_t>(m_nMachineType));
    if (!result.Ok()) {
        Refuse(strFullPath, result);
        return nullptr;
    }
    pDoc->SetPathName(strFullPath);
    OpenDocument* pOpened = AddDocument(std::move(pDoc));
    // Asked only after the document has been taken in and has its window; a run that comes back is
    // handed to the journals.
    if (std::optional<KeptRun> run = RestoreOffer::Ask(pOpened->m_Doc, m_run.journals))
        m_run.journals.KeepRestore(*run);
    return pOpened;
}

bool DocumentWindows::SaveAllModified()
{
    // Plans are asked about first, then documents. The first cancel ends the round, and what was
    // saved before it stays saved.
    for (CPlanView* pView : PlanViews()) {
        if (!pView->SaveModified())
            return false;
    }
    for (OpenDocument* pDoc : Documents()) {
        if (!pDoc->SaveModified())
            return false;
    }
    return true;
}

// A document whose last window closed is on its way out and no longer counts.
QList<OpenDocument*> DocumentWindows::Documents() const
{
    QList<OpenDocument*> documents = findChildren<OpenDocument*>(Qt::FindDirectChildrenOnly);
    documents.removeIf([](const OpenDocument* pDoc) { return pDoc->Frames().isEmpty(); });
    return documents;
}

OpenDocument* DocumentWindows::ActiveDocument() const
{
    QMdiSubWindow* pActive = m_frame.MdiArea()->currentSubWindow();
    for (OpenDocument* pDoc : Documents()) {
        // When a plan is active or no window is open, the cast gives nullptr and no document
        // matches.
        if (pDoc->Frames().contains(qobject_cast<CChildFrame*>(pActive)))
            return pDoc;
    }
    return nullptr;
}

CPlanView* DocumentWindows::ActivePlanView() const
{
    return qobject_cast<CPlanView*>(ActiveWidget());
}

QWidget* DocumentWindows::ActiveWidget() const
{
    // currentSubWindow() still names the last active subwindow while another window, such as a
    // dialog, is active; activeSubWindow() can be null then.
    const QMdiSubWindow* pActive = m_frame.MdiArea()->currentSubWindow();
    return pActive ? pActive->widget() : nullptr;
}

QList<CPlanView*> DocumentWindows::PlanViews() const
{
    QList<CPlanView*> views;
    for (const QMdiSubWindow* pFrame : m_frame.MdiArea()->subWindowList()) {
        // The windows of setting documents hold another kind of view; the cast gives nullptr for
        // them and they are skipped.
        if (auto* pView = qobject_cast<CPlanView*>(pFrame->widget()))
            views.append(pView);
    }
    return views;
}

bool DocumentWindows::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Close) {
        const auto* pFrame = qobject_cast<QMdiSubWindow*>(pWatched);
        auto* pView = pFrame ? qobject_cast<CPlanView*>(pFrame->widget()) : nullptr;
        if (pView && !pView->SaveModified()) {
            // Returning true keeps the event from the subwindow, so it stays open and is not
            // deleted. ignore() tells the caller of close() that the closing was turned down.
            pEvent->ignore();
            return true;
        }
    }
    return QObject::eventFilter(pWatched, pEvent);
}

CKestrixView* DocumentWindows::ActiveView() const
{
    return qobject_cast<CKestrixView*>(ActiveWidget());
}

void DocumentWindows::OnFileClose()
{
    // Plans are not asked about here: closing the subwindow sends the close event on which
    // eventFilter() asks, and a question here would come twice. A document is asked about once,
    // before all its windows close.
    if (ActivePlanView()) {
        m_frame.MdiArea()->closeActiveSubWindow();
        return;
    }
    OpenDocument* pDoc = ActiveDocument();
    if (pDoc && pDoc->SaveModified())
        pDoc->CloseFrames();
}

void DocumentWindows::OnFileSave()
{
    // At most one of the two branches applies, since the active window shows either a plan or a
    // document. If PathName() is empty, the call is the same as the one Save As makes.
    if (CPlanView* pPlan = ActivePlanView())
        pPlan->Save(pPlan->PathName());
    if (OpenDocument* pDoc = ActiveDocument())
        pDoc->DoSave(pDoc->PathName());
}

void DocumentWindows::OnFileSaveAs()
{
    if (CPlanView* pPlan = ActivePlanView())
        pPlan->Save({});
    if (OpenDocument* pDoc = ActiveDocument())
        pDoc->DoSave({});
}

void DocumentWindows::OnWindowNew()
{
    // Adds another window to the same document, not a copy of it. Plans have no such command:
    // ActiveDocument() is nullptr for them and nothing happens.
    if (OpenDocument* pDoc = ActiveDocument())
        pDoc->AddFrame(*m_frame.MdiArea());
}
