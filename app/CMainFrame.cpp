/*
 * Builds the main window around an area of document windows. The actions are made first and kept
 * by command number, so that menus, toolbar, status bar and outside objects such as CKestrixApp
 * all work on the same ones. Each change of the active window runs UpdateFrame, which sets the
 * title, enables the commands that need a document and swaps the menu bar when the first window
 * comes or the last one goes. Recent files and dropped files leave as OpenFileRequested; the frame
 * opens nothing itself. Closing first stops the runs, then asks the function given to
 * SetCloseQuery.
 */
#include "app/CMainFrame.h"

#include "app/CChildFrame.h"
#include "app/CMoreWindowsDlg.h"
#include "app/CommandIds.h"
#include "app/LockKeyIndicators.h"
#include "app/RecentFileList.h"
#include "run/RunGuard.h"
#include "setup/CPlanView.h"
#include "ui/ModalRunner.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Keeps the entries to the one-digit keys 1 to 9; further windows are reached through the More
// Windows dialog.
constexpr int kMaxWindowEntries = 9;

QString MenuEntryText(int n, const QString& strText)
{
    QString strEscaped = strText;
    strEscaped.replace(u'&', QStringLiteral("&&"));
    // n counts from 0, the shown number from 1: n = 0 with "R&D" gives "&1 R&&D", which reads "1
    // R&D" and answers to the key 1. The text goes in last, so a "%1" inside a file name is not
    // taken for a place marker.
    return QStringLiteral("&%1 %2").arg(n + 1).arg(strEscaped);
}

} // namespace

CMainFrame::CMainFrame(QWidget* pParent)
    : QMainWindow(pParent)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/kestrix.svg")));
    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    setAcceptDrops(true);

    // The order matters: menus and toolbar pick up actions made by CreateActions, and the toolbar
    // and the status bar add their toggles to the View menu made by CreateMenus.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::UpdateFrame);
    UpdateRecentFiles();
    // No window has been activated yet, so the state without a document is set by hand.
    UpdateFrame();
}

// The windows closing with the frame must not update a frame half destroyed.
CMainFrame::~CMainFrame()
{
    m_pMdiArea->disconnect(this);
}

// The frame owns the action, and m_actions files it under its command number. It is returned so
// that the caller can chain a shortcut; an empty strIcon leaves it without an icon.
QAction* CMainFrame::AddAction(int nCommandId, const QString& strText, const QString& strTip, const QString& strIcon)
{
    auto* pAction = new QAction(strText, this);
    pAction->setObjectName(QStringLiteral("action%1").arg(nCommandId));
    pAction->setStatusTip(strTip);
    if (!strIcon.isEmpty())
        pAction->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(strIcon)));
    m_actions.insert(nCommandId, pAction);
    return pAction;
}

void CMainFrame::CreateActions()
{
    AddAction(ID_FILE_NEW, tr("&New"), tr("Create a new document"), QStringLiteral("new"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    AddAction(ID_FILE_NEW_PLAN, tr("New &Plan"), tr("Create a new test plan: the ports of an EUT and their levels"));
    AddAction(ID_FILE_OPEN, tr("&Open..."), tr("Open an existing document"), QStringLiteral("open"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    AddAction(ID_FILE_CLOSE, tr("&Close"), tr("Close the active document"));
    AddAction(ID_FILE_SAVE, tr("&Save"), tr("Save the active document"), QStringLiteral("save"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    AddAction(ID_FILE_SAVE_AS, tr("Save&As..."), tr("Save the active document with a new name"));
    AddAction(ID_APP_EXIT, tr("E&xit"), tr("Quit the application; prompts to save documents"));
    // Leaves through close(), so closeEvent stops the runs and asks its question here too.
    connect(Action(ID_APP_EXIT), &QAction::triggered, this, &QWidget::close);

    // Editing and printing have no handler anywhere, so they stay disabled.
    AddAction(ID_EDIT_CUT, tr("Cu&t"), tr("Cut the selection and put it on the Clipboard"), QStringLiteral("cut"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    AddAction(ID_EDIT_COPY, tr("&Copy"), tr("Copy the selection and put it on the Clipboard"), QStringLiteral("copy"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    AddAction(ID_EDIT_PASTE, tr("&Paste"), tr("Insert Clipboard contents"), QStringLiteral("paste"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    AddAction(ID_FILE_PRINT, tr("&Print..."), tr("Print the active document"), QStringLiteral("print"));
    for (int nId : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT})
        Action(nId)->setEnabled(false);

    AddAction(ID_CONNECT, tr("&Connect..."), tr("Connect"));
    AddAction(ID_REPORT_HEADER, tr("&Report Header..."), tr("Edit who tested what, where and how, for the reports"));
    AddAction(ID_PEOPLE, tr("&People..."), tr("Edit the lab's people, who perform and approve runs"));
    AddAction(ID_EQUIPMENT, tr("&Equipment..."), tr("Edit the register of the lab's equipment and its calibration"));
    // The buttons of the active setting window, for the keyboard; no key of
    // the accelerator table is taken.
    AddAction(ID_SETTINGS, tr("&Settings..."), tr("Edit the setting of the active window"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    AddAction(ID_TEST, tr("&Test..."), tr("Run the steps of the active window on the instrument"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    AddAction(ID_TEST_PLAN, tr("Test P&lan..."), tr("Run the ports of the active test plan on the instrument"));
    AddAction(ID_APP_ABOUT, tr("&About KESTRIX RS..."), tr("Display program information, version number and copyright"),
              QStringLiteral("about"));

    AddAction(ID_WINDOW_NEW, tr("&New Window"), tr("Open another window for the active document"));
    AddAction(ID_WINDOW_CASCADE, tr("Sta&ck"), tr("Arrange windows so they overlap"));
    AddAction(ID_WINDOW_TILE_HORZ, tr("&Tile"), tr("Arrange windows as non-overlapping tiles"));
    AddAction(ID_WINDOW_ARRANGE, tr("&Array icon"), tr("Arrange icons at the bottom of the window"));
    connect(Action(ID_WINDOW_CASCADE), &QAction::triggered, this, [this] {
        // Arranging can change the windows' states. While this object lives, CChildFrame does not
        // record such changes as the user's own.
        CChildFrame::ProgramChange change;
        m_pMdiArea->cascadeSubWindows();
    });
    connect(Action(ID_WINDOW_TILE_HORZ), &QAction::triggered, this, [this] {
        CChildFrame::ProgramChange change;
        m_pMdiArea->tileSubWindows();
    });
    // Needs no ProgramChange: it only moves windows that are already minimised.
    connect(Action(ID_WINDOW_ARRANGE), &QAction::triggered, this, &CMainFrame::ArrangeIcons);

    AddAction(ID_NEXT_PANE, tr("Next Pane"), tr("Switch to the next window pane"))->setShortcut(Qt::Key_F6);
    AddAction(ID_PREV_PANE, tr("Previous Pane"), tr("Switch back to the previous window pane"))
        ->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(Action(ID_NEXT_PANE), &QAction::triggered, m_pMdiArea, &QMdiArea::activateNextSubWindow);
    connect(Action(ID_PREV_PANE), &QAction::triggered, m_pMdiArea, &QMdiArea::activatePreviousSubWindow);
    // A shortcut works only once its action belongs to a widget. These two are in no menu, so the
    // frame itself takes them.
    addAction(Action(ID_NEXT_PANE));
    addAction(Action(ID_PREV_PANE));

    // The usual keys of document windows, in no menu. Where the platform's
    // Close keys hold Ctrl+F4, the setting window's own system menu takes it
    // already, and a second action would make the key ambiguous.
    const QKeySequence closeWindow(Qt::CTRL | Qt::Key_F4);
    if (!QKeySequence::keyBindings(QKeySequence::Close).contains(closeWindow))
        AddWindowKey(QStringLiteral("actionCloseWindow"), closeWindow, &QMdiArea::closeActiveSubWindow);
    AddWindowKey(QStringLiteral("actionNextWindow"), QKeySequence(Qt::CTRL | Qt::Key_F6),
                 &QMdiArea::activateNextSubWindow);
}

// For keys without a menu entry: the action drives the area directly and is not filed in
// m_actions, so it can be found only by its object name.
void CMainFrame::AddWindowKey(const QString& strName, const QKeySequence& keys, void (QMdiArea::*pCommand)())
{
    auto* pAction = new QAction(this);
    pAction->setObjectName(strName);
    pAction->setShortcut(keys);
    connect(pAction, &QAction::triggered, m_pMdiArea, pCommand);
    addAction(pAction);
}

QMenu* CMainFrame::CreateFileMenu(bool bDocument)
{
    auto* pMenu = new QMenu(tr("&File"), this);
    pMenu->setObjectName(bDocument ? QStringLiteral("fileMenuDocument") : QStringLiteral("fileMenu"));
    pMenu->addAction(Action(ID_FILE_NEW));
    pMenu->addAction(Action(ID_FILE_NEW_PLAN));
    pMenu->addAction(Action(ID_FILE_OPEN));
    pMenu->addAction(Action(ID_FILE_CLOSE));
    if (bDocument) {
        pMenu->addAction(Action(ID_FILE_SAVE));
        pMenu->addAction(Action(ID_FILE_SAVE_AS));
    }
    pMenu->addSeparator();
    // Marks where the recent files go: UpdateRecentFiles inserts them before this separator and
    // finds the menu as the separator's parent. Each file menu adds one anchor.
    m_recentAnchors << pMenu->addSeparator();
    pMenu->addAction(Action(ID_APP_EXIT));
    return pMenu;
}

void CMainFrame::CreateMenus()
{
    auto* pViewMenu = new QMenu(tr("&View"), this);
    pViewMenu->setObjectName(QStringLiteral("viewMenu"));
    auto* pOptionMenu = new QMenu(tr("&Option"), this);
    pOptionMenu->setObjectName(QStringLiteral("optionMenu"));
    pOptionMenu->addAction(Action(ID_CONNECT));
    pOptionMenu->addAction(Action(ID_REPORT_HEADER));
    pOptionMenu->addAction(Action(ID_PEOPLE));
    pOptionMenu->addAction(Action(ID_EQUIPMENT));
    pOptionMenu->addSeparator();
    pOptionMenu->addAction(Action(ID_SETTINGS));
    pOptionMenu->addAction(Action(ID_TEST));
    pOptionMenu->addAction(Action(ID_TEST_PLAN));
    m_pWindowMenu = new QMenu(tr("&Window"), this);
    m_pWindowMenu->setObjectName(QStringLiteral("windowMenu"));
    // Filled each time it opens, so titles, order and check mark are those of that moment.
    connect(m_pWindowMenu, &QMenu::aboutToShow, this, &CMainFrame::FillWindowList);
    auto* pHelpMenu = new QMenu(tr("&Help"), this);
    pHelpMenu->setObjectName(QStringLiteral("helpMenu"));
    pHelpMenu->addAction(Action(ID_APP_ABOUT));

    // View, Option and Help are the same objects in both lists. View must stay at index 1 of this
    // list, where the toolbar and the status bar add their toggles; being shared, it then shows
    // them with and without a document.
    m_menusNoDocument = {CreateFileMenu(false), pViewMenu, pOptionMenu, pHelpMenu};
    m_menusDocument = {CreateFileMenu(true), pViewMenu, pOptionMenu, m_pWindowMenu, pHelpMenu};
}

void CMainFrame::CreateToolBar()
{
    QToolBar* pToolBar = addToolBar(tr("Standard"));
    pToolBar->setObjectName(QStringLiteral("toolBar"));
    pToolBar->setIconSize(QSize(16, 16));
    pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (int nId : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE})
        pToolBar->addAction(Action(nId));
    pToolBar->addSeparator();
    for (int nId : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
        pToolBar->addAction(Action(nId));
    pToolBar->addSeparator();
    pToolBar->addAction(Action(ID_FILE_PRINT));
    pToolBar->addAction(Action(ID_APP_ABOUT));

    // The toolbar's own action is used rather than one from AddAction, because Qt keeps its check
    // mark in step with the toolbar's visibility.
    QAction* pToggle = pToolBar->toggleViewAction();
    pToggle->setText(tr("&Tool Bar"));
    pToggle->setStatusTip(tr("Show or hide the toolbar"));
    m_actions.insert(ID_VIEW_TOOLBAR, pToggle);
    m_menusNoDocument[1]->addAction(pToggle);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* pStatusBar = statusBar();
    pStatusBar->setObjectName(QStringLiteral("statusBar"));
    // Shown whenever no prompt is: status tips hide it while they are up.
    auto* pReady = new QLabel(tr("Ready"), pStatusBar);
    pReady->setObjectName(QStringLiteral("messagePane"));
    pStatusBar->addWidget(pReady, 1);
    new LockKeyIndicators(*pStatusBar);

    auto* pToggle = new QAction(tr("&Status Bar"), this);
    pToggle->setObjectName(QStringLiteral("action%1").arg(ID_VIEW_STATUS_BAR));
    pToggle->setStatusTip(tr("Show or hide the status bar"));
    pToggle->setCheckable(true);
    pToggle->setChecked(true);
    // Connected after setChecked, so building the frame does not call setVisible. The link runs
    // one way: hiding the bar directly would leave the check mark on.
    connect(pToggle, &QAction::toggled, pStatusBar, &QWidget::setVisible);
    m_actions.insert(ID_VIEW_STATUS_BAR, pToggle);
    m_menusNoDocument[1]->addAction(pToggle);
}

QMdiSubWindow* CMainFrame::CurrentFrame() const
{
    // Not activeSubWindow: that is null while a window outside the area is active, such as a
    // dialog, and UpdateFrame would then take the document menus away.
    return m_pMdiArea->currentSubWindow();
}

void CMainFrame::UpdateFrame()
{
    QMdiSubWindow* pFrame = CurrentFrame();
    const bool bDocument = pFrame != nullptr;
    m_strTitle = bDocument ? tr("KESTRIX - %1").arg(pFrame->windowTitle()) : tr("KESTRIX");
    // m_strTitle has to be set before this call, which leads to changeEvent; with the old text
    // still in m_strTitle, that would put the old title back.
    setWindowTitle(m_strTitle);
    for (int nId : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_WINDOW_NEW, ID_SETTINGS, ID_TEST})
        Action(nId)->setEnabled(bDocument);
    // Needs more than an open window: the active one must show a test plan.
    Action(ID_TEST_PLAN)->setEnabled(pFrame && qobject_cast<CPlanView*>(pFrame->widget()));
    // Switching between two documents ends here; the bar is rebuilt only on a change between no
    // window and some window.
    if (bDocument == m_bDocumentMenus)
        return;
    m_bDocumentMenus = bDocument;
    // This only takes the menus off the bar. They belong to the frame and can be put back later.
    menuBar()->clear();
    for (QMenu* pMenu : bDocument ? m_menusDocument : m_menusNoDocument)
        menuBar()->addMenu(pMenu);
}

void CMainFrame::UpdateRecentFiles()
{
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    const QStringList files = RecentFileList::Files();
    for (QAction* pAnchor : m_recentAnchors) {
        // An action can have only one parent, so each file menu gets its own set of entries.
        QMenu* pMenu = qobject_cast<QMenu*>(pAnchor->parent());
        if (files.isEmpty()) {
            auto* pEmpty = new QAction(tr("Recent File"), pMenu);
            pEmpty->setEnabled(false);
            pMenu->insertAction(pAnchor, pEmpty);
            m_recentActions << pEmpty;
        }
        for (int n = 0; n < files.size(); ++n) {
            auto* pEntry = new QAction(MenuEntryText(n, QDir::toNativeSeparators(files[n])), pMenu);
            pEntry->setObjectName(QStringLiteral("action%1").arg(ID_FILE_MRU_FILE1 + n));
            pEntry->setStatusTip(tr("Open this document"));
            // The menu shows native separators, but the signal carries the path just as the list
            // holds it.
            const QString strPath = files[n];
            connect(pEntry, &QAction::triggered, this, [this, strPath] { emit OpenFileRequested(strPath); });
            pMenu->insertAction(pAnchor, pEntry);
            m_recentActions << pEntry;
        }
    }
}

void CMainFrame::FillWindowList()
{
    // Deletes the window entries of the last opening, which the menu owns; the four commands added
    // next belong to the frame and survive.
    m_pWindowMenu->clear();
    for (int nId : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE})
        m_pWindowMenu->addAction(Action(nId));
    const QList<QMdiSubWindow*> frames = m_pMdiArea->subWindowList();
    if (frames.isEmpty())
        return;
    m_pWindowMenu->addSeparator();
    auto* pGroup = new QActionGroup(m_pWindowMenu);
    for (int n = 0; n < frames.size() && n < kMaxWindowEntries; ++n) {
        QMdiSubWindow* pFrame = frames[n];
        QAction* pEntry = m_pWindowMenu->addAction(MenuEntryText(n, pFrame->windowTitle()));
        pEntry->setCheckable(true);
        pEntry->setChecked(pFrame == CurrentFrame());
        pEntry->setActionGroup(pGroup);
        connect(pEntry, &QAction::triggered, this, [this, pFrame] { m_pMdiArea->setActiveSubWindow(pFrame); });
    }
    // With 9 windows all are listed and this is left out; with 12 the first 9 are listed and the
    // dialog offers the rest.
    if (frames.size() > kMaxWindowEntries) {
        QAction* pMore = m_pWindowMenu->addAction(tr("&More Windows..."), this, &CMainFrame::OnMoreWindows);
        pMore->setObjectName(QStringLiteral("actionMoreWindows"));
        pMore->setStatusTip(tr("Select a window among all of them"));
    }
}

void CMainFrame::OnMoreWindows()
{
    CMoreWindowsDlg dialog(*m_pMdiArea, this);
    ModalRunner::Run(dialog);
}

// Lines up the minimised windows along the bottom of the area, left to right,
// row above row.
void CMainFrame::ArrangeIcons()
{
    const QRect area = m_pMdiArea->viewport()->rect();
    // y is the lowest pixel line of the current row, hence the + 1 below: in an area 600 high it
    // is 599, and an icon 30 high goes to 570 and fills 570 to 599.
    QPoint next(0, area.bottom());
    for (QMdiSubWindow* pFrame : m_pMdiArea->subWindowList()) {
        if (!pFrame->isMinimized())
            continue;
        const QSize size = pFrame->size();
        // Starts a new row when the icon would pass the right edge: in an area 500 wide, icons of
        // 160 stand at 0, 160 and 320, and the fourth, ending at 640, wraps. The test for x > 0
        // keeps an icon wider than the area from leaving an empty row. The step up is this icon's
        // height, which suits icons of equal height.
        if (next.x() > 0 && next.x() + size.width() > area.width())
            next = QPoint(0, next.y() - size.height());
        pFrame->move(next.x(), next.y() - size.height() + 1);
        next.rx() += size.width();
    }
}

void CMainFrame::SetCloseQuery(std::function<bool()> mayClose)
{
    // The function returns true to let the frame close, false to keep it open.
    m_mayClose = std::move(mayClose);
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    // A run under way stops before anything is asked: the program is going.
    RunGuard::StopAll(QStringLiteral("main window closed"));
    // Without a function the frame closes unasked; calling an empty one would throw. A refusal
    // keeps the window, but the runs stopped above are not resumed.
    if (!m_mayClose || m_mayClose())
        pEvent->accept();
    else
        pEvent->ignore();
}

// A maximised setting window writes itself into the frame's title ("KESTRIX -
// Test1 - [Test1]"); ours names the active window already, so it stays.
void CMainFrame::changeEvent(QEvent* pEvent)
{
    QMainWindow::changeEvent(pEvent);
    // Setting the title brings a second change event; by then both texts match, which ends the
    // recursion.
    if (pEvent->type() == QEvent::WindowTitleChange && windowTitle() != m_strTitle)
        setWindowTitle(m_strTitle);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Without this acceptance Qt delivers no drop. Any URL passes here; dropEvent sorts out the
    // local files.
    if (pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    for (const QUrl& url : pEvent->mimeData()->urls()) {
        // Each local file makes its own request, in the order dropped; other URLs are skipped.
        if (url.isLocalFile())
            emit OpenFileRequested(url.toLocalFile());
    }
    // The drag usually comes from another program's window, which would otherwise stay in front.
    activateWindow();
    pEvent->acceptProposedAction();
}
