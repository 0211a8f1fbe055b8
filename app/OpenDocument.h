#pragma once

#include "data/CKestrixDoc.h"

#include <QList>
#include <QObject>

class CChildFrame;
class QMdiArea;
struct RunServices;

// One open setting document on the window side: its data, file name, title,
// modified flag and the windows that show it. It ends with its last window.
class OpenDocument : public QObject
{
    Q_OBJECT

public:
    OpenDocument(const QString& strTitle, const RunServices& run, QObject* pParent = nullptr);

    QString PathName() const { return m_strPathName; }
    // Names the document after its file.
    void SetPathName(const QString& strPath);
    QString Title() const { return m_strTitle; }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified) { m_bModified = bModified; }

    // A new window showing the document, in the area.
    CChildFrame* AddFrame(QMdiArea& area);
    const QList<CChildFrame*>& Frames() const { return m_frames; }

    // Asks whether to save changes before closing; false keeps the document open.
    bool SaveModified();
    // Saves under strPath, or under a name the user picks when it is empty.
    bool DoSave(const QString& strPath);
    // Closes every window without asking.
    void CloseFrames();

    CKestrixDoc m_Doc;

signals:
    void TitleChanged();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnFrameDestroyed(QObject* pFrame);
    void OnSettingChanged(QObject* pChangedView);
    void UpdateFrameTitles();

    const RunServices& m_run;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    bool m_bClosing = false;
    QList<CChildFrame*> m_frames;
};
