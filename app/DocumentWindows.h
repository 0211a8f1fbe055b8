#pragma once

#include "data/CMyDocTemplate.h"

#include <QList>
#include <QObject>
#include <memory>

class CKestrixView;
class CPlanView;
class TestPlan;
class QWidget;
class CMainFrame;
struct CDocFileResult;
class OpenDocument;
struct RunServices;

// The open setting documents and their windows in the main frame: New,
// Open, Close, Save, Save As, New Window, Settings... and Test... of the
// active window, and the question about unsaved changes when the program ends.
class DocumentWindows : public QObject
{
    Q_OBJECT

public:
    // New documents take the machine type and hardware version of the run as
    // they are at that moment.
    DocumentWindows(CMainFrame& frame, const int& nMachineType, const int& nHWVersion, const RunServices& run,
                    QObject* pParent = nullptr);

    OpenDocument* OnFileNew();
    CPlanView* OnFileNewPlan();
    void OnFileOpen();
    // A setting or a test plan, opened or already open, in its window;
    // false when refused.
    bool OpenFile(const QString& strPath);
    // The document of the setting file, opened or already open; nullptr when refused.
    OpenDocument* OpenDocumentFile(const QString& strPath);
    // Asks about every modified document; false when the user cancelled.
    bool SaveAllModified();

    QList<OpenDocument*> Documents() const;
    OpenDocument* ActiveDocument() const;
    // The view of the active window; nullptr when none is open.
    CKestrixView* ActiveView() const;
    // The test plan of the active window; nullptr when it shows none.
    CPlanView* ActivePlanView() const;
    QList<CPlanView*> PlanViews() const;

protected:
    // A plan window asks about unsaved changes before it closes.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // Takes the document in, with its first window.
    OpenDocument* AddDocument(std::unique_ptr<OpenDocument> pDoc);
    CPlanView* OpenPlanFile(const QString& strFullPath);
    CPlanView* AddPlanWindow(TestPlan plan, const QString& strPath);
    QWidget* ActiveWidget() const;
    void Refuse(const QString& strFullPath, const CDocFileResult& result);
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void OnWindowNew();

    CMainFrame& m_frame;
    const int& m_nMachineType;
    const int& m_nHWVersion;
    const RunServices& m_run;
    CMyDocTemplate m_template;
};
