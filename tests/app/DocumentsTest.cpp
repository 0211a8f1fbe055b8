// The documents' window side: New, Open, Save, Close, the load messages,
// matching a file against the documents open, recent files and exit.
#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "app/DocumentWindows.h"
#include "app/OpenDocument.h"
#include "app/RecentFileList.h"
#include "support/FakeRun.h"
#include "support/FileEdit.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUser.h"
#include "support/SpecialFiles.h"
#include "support/UserProfile.h"

#include <QFile>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the text's UTF-16 units as raw bytes in the host's byte order, two per character, without
// a byte order mark or terminator, so the result can be searched for inside a file's bytes.
QByteArray Utf16(const char* pszText)
{
    const QString text = QString::fromLatin1(pszText);
    // This constructor copies the bytes, so the result stays valid after the local text is gone.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Each test gets its own folder, main window, scripted user and documents. A dialog or question is
// answered by what was queued in user beforehand, so the answer has to be set before the action
// that raises it.
class DocumentsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Settings and recent files must not pass from one test to the next: some tests compare
        // the whole recent list, one of them with an empty list.
        UseFreshUserProfile();
        CChildFrame::ArmPlacementRestore();
        frame.resize(1000, 800);
        frame.show();
    }

    QString Path(const char* pszName) const { return dir.filePath(QLatin1String(pszName)); }

    QString WriteFile(const char* pszName, const QByteArray& bytes) const
    {
        QFile file(Path(pszName));
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // The file is closed when it leaves scope, so the bytes are written out before the caller
        // uses the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A setting file made for a machine type, as the program saves it.
    QString SavedFile(const char* pszName, uint32_t ulMachineType) const
    {
        // Goes through CKestrixDoc alone, so preparing a file opens no window and adds nothing to
        // documents.
        CKestrixDoc doc;
        doc.OnNewDocument(ulMachineType, 0);
        EXPECT_TRUE(doc.SaveFile(Path(pszName)).Ok());
        return Path(pszName);
    }

    // The user picks this name in the next file dialog.
    void PickFile(const QString& strPath)
    {
        // Only queued here; it runs when the next dialog opens, which must be a QFileDialog for
        // the cast to hold. The path is captured by value because the call has returned by then.
        // done() ends the dialog without the checks that QFileDialog::accept() makes on the chosen
        // name.
        user.then([strPath](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(strPath);
            dialog.done(QDialog::Accepted);
            return dialog.result();
        });
    }

    // A closed window may still be counted until its deferred deletion has run, so tests call
    // Settle() between closing and counting.
    int WindowCount() const { return frame.MdiArea()->subWindowList().size(); }

    // Lets closed windows go, as the event loop would.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QTemporaryDir dir;
    ScriptedUser user;
    CMainFrame frame;
    // Handed to documents by reference: a test that changes it later changes the type that the
    // next new document gets.
    int nMachineType = 17;
    int nHWVersion = 0;
    FakeRun run;
    // Declared last because it is built from the members above; being last it is also destroyed
    // first, while they still exist.
    DocumentWindows documents{frame, nMachineType, nHWVersion, run.services};
};

TEST_F(DocumentsTest, NewDocumentsCountUpAndTakeTheMachineTypeOfTheMoment)
{
    OpenDocument* pFirst = documents.OnFileNew();
    frame.Action(ID_FILE_NEW)->trigger();
    // Changed between two calls to show that the type is read at each New: the first document
    // keeps 17 and the third gets 1.
    nMachineType = 1;
    OpenDocument* pThird = documents.OnFileNew();
    ASSERT_EQ(documents.Documents().size(), 3);
    EXPECT_EQ(pFirst->Title(), "Test1");
    EXPECT_EQ(documents.Documents()[1]->Title(), "Test2");
    EXPECT_EQ(pThird->Title(), "Test3");
    EXPECT_EQ(pFirst->m_Doc.m_Setting.m_ulMachineType, 17u);
    EXPECT_EQ(pThird->m_Doc.m_Setting.m_ulMachineType, 1u);
    EXPECT_EQ(pThird->m_Doc.m_listExecData.size(), 1u);
    EXPECT_EQ(frame.windowTitle(), "KESTRIX - Test3");
    EXPECT_FALSE(pFirst->IsModified());
}

// A plan's window opens whole inside the program's window, however small.
TEST_F(DocumentsTest, APlanWindowOpensInsideTheVisibleArea)
{
    // The plan window of the first round stays open in the second, so the smaller size is tried
    // with another window already there.
    for (const QSize size : {QSize(1000, 800), QSize(700, 420)}) {
        frame.resize(size);
        documents.OnFileNewPlan();
        QMdiSubWindow* pPlan = frame.MdiArea()->activeSubWindow();
        ASSERT_TRUE(pPlan);
        // A subwindow's geometry is given in the coordinates of the area's viewport, so it is
        // compared with the viewport's rectangle and not with the frame's.
        EXPECT_TRUE(frame.MdiArea()->viewport()->rect().contains(pPlan->geometry()))
            << pPlan->geometry().width() << "x" << pPlan->geometry().height() << " in " << size.width();
    }
}

TEST_F(DocumentsTest, SaveAsksForANameOnceAndTheFileReopensAsSaved)
{
    OpenDocument* pDoc = documents.OnFileNew();
    pDoc->m_Doc.m_Setting.m_ulPola = 3;
    // The step list is derived from the setting and has to be rebuilt after the change: a new
    // document has one step, this polarity gives two.
    pDoc->m_Doc.MakeExecList();
    // The setting was written directly, past the dialogs, so the test marks the change itself.
    pDoc->SetModifiedFlag(true);
    PickFile(Path("first"));
    frame.Action(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(user.dialogs, QStringList({"saveFileDialog"}));
    // The name was picked without an extension; saving adds it, and the title and the recent list
    // use the completed name.
    EXPECT_EQ(pDoc->PathName(), Path("first.ksx"));
    EXPECT_EQ(pDoc->Title(), "first.ksx");
    EXPECT_EQ(frame.windowTitle(), "KESTRIX - first.ksx");
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(RecentFileList::Files(), QStringList({Path("first.ksx")}));

    frame.Action(ID_FILE_SAVE)->trigger(); // named now: no dialog
    // The list of dialogs keeps growing over the test, so a size still at 1 means that the second
    // save opened none.
    EXPECT_EQ(user.dialogs.size(), 1);

    frame.Action(ID_FILE_CLOSE)->trigger();
    Settle();
    EXPECT_EQ(WindowCount(), 0);
    PickFile(Path("first.ksx"));
    frame.Action(ID_FILE_OPEN)->trigger();
    ASSERT_EQ(documents.Documents().size(), 1);
    OpenDocument* pReopened = documents.Documents().first();
    EXPECT_EQ(pReopened->m_Doc.m_Setting.m_ulPola, 3u);
    EXPECT_EQ(pReopened->m_Doc.m_listExecData.size(), 2u);
    EXPECT_TRUE(user.messages.isEmpty());
}

TEST_F(DocumentsTest, RefusedAndDamagedFilesGiveTheirMessageAndNoWindow)
{
    // SavedFile() writes good.ksx here, and the reading of the same path further down depends on
    // that having happened first.
    QByteArray versionError = FileBytes(SavedFile("good.ksx", 17));
    // Both texts have 16 characters, thus 32 bytes, so only the version text changes while the
    // file's length and the position of what follows stay the same.
    versionError.replace(Utf16("File Ver.1.0.0.0"), Utf16("Ver.1.0.0.0.0.0."));
    const QByteArray whole = FileBytes(Path("good.ksx"));
    struct Case {
        QString path;
        QString message; // the start of it
    };
    // The initialisers create the files before the loop starts; only missing.ksx is named without
    // being made. lux.ksx is a sound file, refused because its type 1 differs from the fixture's
    // 17.
    const Case cases[] = {
        {WriteFile("notes.txt", QByteArray("Some notes, long enough for what their first byte claims.\n").repeated(8)),
         "This file is not data for KESTRIX."},
        {WriteFile("short.txt", "notes\n"), "This file is not data for KESTRIX."},
        {WriteFile("version.ksx", versionError), "File version error."},
        {SavedFile("lux.ksx", 1), "This data is for a type different from the connected machine."},
        {WriteFile("truncated.ksx", whole.left(whole.size() / 2)), "Failed to open document.\nThe file is truncated"},
        {WriteFile("noise.ksx", QByteArray(4096, '\xff')), "This file is not data for KESTRIX."},
        {Path("missing.ksx"), "Failed to open document.\n" + Path("missing.ksx") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Messages pile up over the rounds; cleared here so that the count of one below belongs to
        // this case.
        user.messages.clear();
        EXPECT_EQ(documents.OpenDocumentFile(c.path), nullptr);
        // Must stop the test on failure, since the next line reads the first message.
        ASSERT_EQ(user.messages.size(), 1);
        EXPECT_TRUE(user.messages[0].startsWith(c.message)) << user.messages[0].toStdString();
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_TRUE(documents.Documents().isEmpty());
    }
}

TEST_F(DocumentsTest, AnEmptyFileOpensAsAFreshRecordWithoutSteps)
{
    OpenDocument* pDoc = documents.OpenDocumentFile(WriteFile("empty.ksx", {}));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_TRUE(user.messages.isEmpty());
    // Type 0 differs from the connected type 17, yet no message appears: an empty file is not
    // refused as one for another machine. Its step list is empty too, where a document from New
    // has one step.
    EXPECT_EQ(pDoc->m_Doc.m_Setting.m_ulMachineType, 0u);
    EXPECT_TRUE(pDoc->m_Doc.m_listExecData.empty());
    EXPECT_EQ(pDoc->Title(), "empty.ksx");
}

TEST_F(DocumentsTest, AnOpenFileIsActivatedUnlessItsDocumentHasUnsavedChanges)
{
    const QString strPath = SavedFile("shared.ksx", 17);
    OpenDocument* pFirst = documents.OpenDocumentFile(strPath);
    // Makes another document the active one, so that the check of ActiveDocument() below can tell
    // whether the first was really brought back.
    documents.OnFileNew();
    // The same file spelled differently: the added "/./" must not make it count as another file.
    EXPECT_EQ(documents.OpenDocumentFile(dir.path() + "/./shared.ksx"), pFirst);
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(documents.ActiveDocument(), pFirst);

    pFirst->SetModifiedFlag(true);
    // With unsaved changes in the first document its window no longer shows what is stored, so the
    // file is loaded again into a document of its own. That gives three windows: the first, the
    // new document and this one.
    OpenDocument* pSecond = documents.OpenDocumentFile(strPath);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pFirst);
    EXPECT_EQ(WindowCount(), 3);
    // Now the stored copy is open unmodified: that one is activated.
    EXPECT_EQ(documents.OpenDocumentFile(strPath), pSecond);
}

TEST(MatchDocTypeTest, Rules)
{
    // Each entry is a path and whether that document has unsaved changes. The position is what a
    // match reports: a.ksx stands modified at 1 and unmodified at 3.
    const std::vector<CMyDocTemplate::OpenDoc> docs = {
        {"", false}, {"/d/a.ksx", true}, {"/d/b.ksx", false}, {"/d/a.ksx", false}, {"/d/c.ksx", true},
    };
    struct Case {
        const char* path;
        CMyDocTemplate::Confidence confidence;
        int match;
    };
    // a.ksx passes over the modified entry 1 and gives 3; c.ksx is open only with changes, so it
    // is loaded again with -1. Paths are compared with regard to case (B.ksx is not b.ksx), the
    // extension without (.KSX is native). A dot in a folder name is no extension, and "x/.." is
    // resolved before comparing.
    const Case cases[] = {
        {"/d/a.ksx", CMyDocTemplate::yesAlreadyOpen, 3}, {"/d/b.ksx", CMyDocTemplate::yesAlreadyOpen, 2},
        {"/d/c.ksx", CMyDocTemplate::yesAttemptNative, -1}, {"/d/B.ksx", CMyDocTemplate::yesAttemptNative, -1},
        {"/d/new.KSX", CMyDocTemplate::yesAttemptNative, -1}, {"/d/notes.txt", CMyDocTemplate::yesAttemptForeign, -1},
        {"/d.ksx/noext", CMyDocTemplate::yesAttemptForeign, -1}, {"/d/x/../b.ksx", CMyDocTemplate::yesAlreadyOpen, 2},
    };
    for (const Case& c : cases) {
        // A start value that no case expects, so a call that fails to write -1 is noticed.
        int nMatch = 99;
        EXPECT_EQ(CMyDocTemplate::MatchDocType(c.path, docs, &nMatch), c.confidence) << c.path;
        EXPECT_EQ(nMatch, c.match) << c.path;
    }
}

TEST_F(DocumentsTest, ClosingAModifiedDocumentAsksAboutItsChanges)
{
    const QString strPath = SavedFile("kept.ksx", 17);
    const QByteArray stored = FileBytes(strPath);
    OpenDocument* pDoc = documents.OpenDocumentFile(strPath);
    pDoc->m_Doc.m_Setting.m_ulPola = 2;
    pDoc->SetModifiedFlag(true);

    user.answer(MessageService::AnswerCancel);
    frame.Action(ID_FILE_CLOSE)->trigger();
    // A document with a file is named by its full path in the question; one never saved is named
    // by its title.
    EXPECT_EQ(user.messages, QStringList({"Save changes to " + strPath + "?"}));
    EXPECT_EQ(WindowCount(), 1);

    user.answer(MessageService::AnswerNo);
    // Closing by the window itself must ask just as the menu command does. The answer No drops the
    // change, so the file's bytes are compared with those read before.
    pDoc->Frames().first()->close(); // the window's close box
    Settle();
    EXPECT_EQ(WindowCount(), 0);
    EXPECT_EQ(FileBytes(strPath), stored);

    // The earlier document went with its last window, so the pointer is taken anew before it is
    // used again.
    pDoc = documents.OpenDocumentFile(strPath);
    pDoc->m_Doc.m_Setting.m_ulPola = 2;
    pDoc->SetModifiedFlag(true);
    user.answer(MessageService::AnswerYes);
    frame.Action(ID_FILE_CLOSE)->trigger();
    Settle();
    EXPECT_EQ(WindowCount(), 0);
    // Read by a separate document, so the value comes from the disk and not from the one just
    // closed.
    CKestrixDoc reread;
    ASSERT_TRUE(reread.OpenFile(strPath, 17).Ok());
    EXPECT_EQ(reread.m_Setting.m_ulPola, 2u);
}

TEST_F(DocumentsTest, ASecondWindowClosesWithoutAskingAndTitlesFollow)
{
    OpenDocument* pDoc = documents.OnFileNew();
    pDoc->SetModifiedFlag(true);
    frame.Action(ID_WINDOW_NEW)->trigger();
    ASSERT_EQ(pDoc->Frames().size(), 2);
    EXPECT_EQ(pDoc->Frames()[0]->windowTitle(), "Test1:1");
    EXPECT_EQ(pDoc->Frames()[1]->windowTitle(), "Test1:2");
    // The document is still modified, but its other window keeps it open, so nothing would be lost
    // and nothing is asked. With one window left the ":1" goes from the title.
    pDoc->Frames()[1]->close();
    Settle();
    EXPECT_TRUE(user.messages.isEmpty());
    ASSERT_EQ(pDoc->Frames().size(), 1);
    EXPECT_EQ(pDoc->Frames()[0]->windowTitle(), "Test1");
}

// Option > "Settings..." and "Test..." are the buttons of the active window.
TEST_F(DocumentsTest, SettingsInOneWindowMarkTheDocumentAndRefreshItsOtherWindows)
{
    // With no document open there is no window whose buttons these commands could press.
    EXPECT_FALSE(frame.Action(ID_SETTINGS)->isEnabled());
    EXPECT_FALSE(frame.Action(ID_TEST)->isEnabled());
    OpenDocument* pDoc = documents.OnFileNew();
    frame.Action(ID_WINDOW_NEW)->trigger();
    user.then([](QDialog& dialog) {
        auto* pPolarity = dialog.findChild<QComboBox*>("polarityCombo");
        // Chosen by its visible text, so the test doesn't depend on the order of the entries.
        pPolarity->setCurrentIndex(pPolarity->findText("+/-"));
        dialog.accept();
        return dialog.result();
    });
    frame.Action(ID_SETTINGS)->trigger();
    EXPECT_TRUE(pDoc->IsModified());
    // Frames()[0] is the window that was there before the second one was opened. Both polarities
    // make two steps where the new document had one, so a count of 2 shows that its list was
    // refreshed.
    EXPECT_EQ(pDoc->Frames()[0]->findChild<QTableView*>("stepList")->model()->rowCount(), 2);
    EXPECT_EQ(pDoc->Frames()[0]->findChild<QLabel*>("polarityValue")->text(), "+/-");

    // Leaves the execution dialog without starting a run; only its opening matters here.
    user.then([](QDialog& dialog) { return dialog.result(); });
    frame.Action(ID_TEST)->trigger();
    EXPECT_EQ(user.dialogs, QStringList({"settingsDialog", "execDialog"}));
}

TEST_F(DocumentsTest, AFailedSaveIsReportedAndKeepsTheChanges)
{
    OpenDocument* pDoc = documents.OnFileNew();
    pDoc->SetModifiedFlag(true);
    // The parent folders don't exist, so the file can't be created. The document must then keep
    // its modified flag and old title, and the name must not enter the recent list.
    EXPECT_FALSE(pDoc->DoSave(Path("no/such/folder/x.ksx")));
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_TRUE(user.messages[0].startsWith("Failed to save document.")) << user.messages[0].toStdString();
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(pDoc->Title(), "Test1");
    EXPECT_EQ(RecentFileList::Files(), QStringList());
}

// Save As onto a FIFO, a socket or a link to nothing: refused, left as it is.
TEST_F(DocumentsTest, SaveAsOntoAnythingButARegularFileIsRefused)
{
    OpenDocument* pDoc = documents.OnFileNew();
    pDoc->SetModifiedFlag(true);
    for (const SpecialFile& special : MakeSpecialFiles(dir.path())) {
        // Taken before the save, so that a replacement by a regular file would show as a changed
        // type.
        const mode_t nType = FileType(special.strPath);
        PickFile(special.strPath);
        frame.Action(ID_FILE_SAVE_AS)->trigger();
        ASSERT_EQ(user.messages.size(), 1) << special.kind;
        // takeFirst() also empties the list, which lets the next round expect exactly one message
        // again.
        EXPECT_TRUE(user.messages.takeFirst().startsWith("Failed to save document.\n")) << special.kind;
        EXPECT_EQ(FileType(special.strPath), nType) << special.kind;
    }
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(pDoc->Title(), "Test1");
    EXPECT_FALSE(QFile::exists(Path("nowhere.ksx")));
}

TEST_F(DocumentsTest, ARecentFileThatIsGoneLeavesTheList)
{
    const QString strKept = SavedFile("kept.ksx", 17);
    const QString strGone = SavedFile("gone.ksx", 17);
    RecentFileList::Add(strKept);
    RecentFileList::Add(strGone);
    // Removed only after it was added, so the list holds a name whose file is gone.
    QFile::remove(strGone);
    // Stands for a request to open a file coming from the main window; the documents answer it,
    // report the failure and drop the entry, leaving the other one.
    emit frame.OpenFileRequested(strGone);
    EXPECT_EQ(user.messages.size(), 1);
    EXPECT_EQ(RecentFileList::Files(), QStringList({strKept}));
}

TEST_F(DocumentsTest, EndingTheProgramAsksAboutUnsavedChanges)
{
    documents.OnFileNew();
    // Only the second of the two documents is modified, so exactly one question, about Test2, is
    // expected.
    documents.OnFileNew()->SetModifiedFlag(true);
    user.answer(MessageService::AnswerCancel);
    // close() returns false when the window refuses to close, which is how Cancel keeps the
    // program running.
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(user.messages, QStringList({"Save changes to Test2?"}));
    EXPECT_TRUE(frame.isVisible());

    user.answer(MessageService::AnswerNo);
    EXPECT_TRUE(frame.close());
}

} // namespace
