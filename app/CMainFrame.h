#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QKeySequence;
class QLabel;

// The main window: the area of setting windows, the menus (one set while no
// setting window is open, one while one is), the toolbar and the status bar.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    explicit CMainFrame(QWidget* pParent = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_pMdiArea; }
    QAction* Action(int nCommandId) const { return m_actions.value(nCommandId); }
    // Title and menus follow the active setting window; called when it changes.
    void UpdateFrame();
    void UpdateRecentFiles();

    // Asked when the window is to close; false keeps the program running.
    void SetCloseQuery(std::function<bool()> mayClose);

signals:
    // A file chosen from the recent-file list or dropped on the window.
    void OpenFileRequested(const QString& strPath);

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    QAction* AddAction(int nCommandId, const QString& strText, const QString& strTip, const QString& strIcon = {});
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QMenu* CreateFileMenu(bool bDocument);
    void AddWindowKey(const QString& strName, const QKeySequence& keys, void (QMdiArea::*pCommand)());
    void FillWindowList();
    void OnMoreWindows();
    void ArrangeIcons();
    QMdiSubWindow* CurrentFrame() const;

    QMdiArea* m_pMdiArea = nullptr;
    QHash<int, QAction*> m_actions;
    QList<QMenu*> m_menusNoDocument;
    QList<QMenu*> m_menusDocument;
    QMenu* m_pWindowMenu = nullptr;
    QList<QAction*> m_recentAnchors; // the separator below each recent-file list
    QList<QAction*> m_recentActions;
    QList<QAction*> m_windowActions;
    bool m_bDocumentMenus = true; // forces the first UpdateFrame to build the bar
    QString m_strTitle;
    std::function<bool()> m_mayClose;
};
