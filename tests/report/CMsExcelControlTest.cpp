/*
 * Writes workbooks into a temporary folder and reads them back with XlsxWorkbook, so that what is
 * checked is the file and not the writer's own state. The usual path is StartExcel, then AddSheet,
 * then cells row by row downwards, then SaveAs, and several tests probe what is refused on the
 * way. The later tests look at the folder instead: names already taken, names that lead elsewhere,
 * scratch files, links placed by another user and leftovers of an earlier report.
 */
#include "report/CMsExcelControl.h"
#include "report/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CMsExcelControlTest : public ::testing::Test
{
protected:
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

    // Saves the workbook as "book.xlsx" and reads it back.
    XlsxWorkbook Saved(CMsExcelControl& excel)
    {
        // A failed save is reported without leaving the function, because GoogleTest's ASSERT
        // macros need a function that returns void.
        EXPECT_EQ(excel.SaveAs("book.xlsx"), CMsExcelControl::SAVE_OK) << excel.GetErrorText().toStdString();
        return XlsxWorkbook(Path("book.xlsx"));
    }

    // Hidden files are listed too, so that a scratch file with a leading dot would show up in a
    // comparison.
    QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // A new workbook with one sheet, "Sheet1".
    bool Start() { return m_excel.StartExcel() && m_excel.AddSheet("Sheet1"); }

    // The folder has to be declared before the writer: members are built in this order, so its
    // path exists when m_excel takes it, and it is removed after m_excel is destroyed.
    QTemporaryDir m_dir;
    CMsExcelControl m_excel{m_dir.path()};
};

TEST_F(CMsExcelControlTest, SheetsAreNamedWhenAddedAndSelectedByIndex)
{
    ASSERT_TRUE(m_excel.StartExcel());
    EXPECT_EQ(m_excel.GetSheetCount(), 0);
    // Without a sheet there is nothing to write to, so the call must report failure.
    EXPECT_FALSE(m_excel.SetCellText("A1", "nowhere"));
    ASSERT_TRUE(m_excel.AddSheet("Condition"));
    ASSERT_TRUE(m_excel.AddSheet("Content"));
    ASSERT_TRUE(m_excel.AddSheet(" "));
    // "content" differs from the existing "Content" in case alone and still counts as a duplicate.
    // The empty name has to stay last, because the error text checked below is the one it leaves.
    for (const char* name : {"content", "a[b]", ""})
        EXPECT_FALSE(m_excel.AddSheet(name)) << name;
    EXPECT_EQ(m_excel.GetErrorText(), "\"\" cannot name a sheet");
    EXPECT_EQ(m_excel.GetSheetCount(), 3);
    m_excel.SetCellText("A1", "third"); // the sheet added last is the one written
    m_excel.SelectSheet(-4);             // clamped to the first
    m_excel.SetCellText("A1", "first");
    m_excel.SelectSheet(9); // clamped to the last
    m_excel.SetCellText("B1", "last");

    const XlsxWorkbook book = Saved(m_excel);
    EXPECT_EQ(book.SheetNames(), QStringList({"Condition", "Content", " "}));
    EXPECT_EQ(book.SheetTexts("Condition"), (QMap<QString, QString>{{"A1", "first"}}));
    EXPECT_TRUE(book.SheetTexts("Content").isEmpty());
    // Indexes run from 0 to 2 here, so 9 becomes 2 and "last" joins "third" on the sheet named
    // with a space.
    EXPECT_EQ(book.SheetTexts(" "), (QMap<QString, QString>{{"A1", "third"}, {"B1", "last"}}));
}

TEST_F(CMsExcelControlTest, TextEntriesLoseTheirApostropheAndKeepTheTextFormat)
{
    ASSERT_TRUE(Start());
    m_excel.SetCellText("B2", "Company");
    // The leading apostrophe marks the entry as text, which keeps the zeros of "0012"; it is not
    // part of the stored value.
    m_excel.SetCellText("C2", "'0012");
    // An apostrophe alone still makes a cell, empty but in text format, which is why four cells
    // are expected below.
    m_excel.SetCellText("C3", "'");
    m_excel.SetCellText("H11", "'first line\nsecond line");

    const XlsxWorkbook::Cells cells = Saved(m_excel).SheetCells("Sheet1");
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells["B2"].text, "Company");
    EXPECT_FALSE(cells["B2"].bTextFormat);
    EXPECT_EQ(cells["C2"].text, "0012");
    EXPECT_TRUE(cells["C2"].bTextFormat);
    EXPECT_EQ(cells["C3"].text, "");
    EXPECT_TRUE(cells["C3"].bTextFormat);
    EXPECT_EQ(cells["H11"].text, "first line\nsecond line");
    // Wrapping comes with the line break: H11 has one, C2 has none.
    EXPECT_TRUE(cells["H11"].bWrap);
    EXPECT_FALSE(cells["C2"].bWrap);
    for (const XlsxWorkbook::Cell& cell : cells)
        EXPECT_TRUE(cell.bTop) << cell.text.toStdString();
}

// Within a row cells come in any order; a row above one already written is closed.
TEST_F(CMsExcelControlTest, CellsGoOutRowByRowAndTheLastWriteOfACellWins)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_excel.SetCellText("N3", "'first"));
    EXPECT_TRUE(m_excel.SetCellText("B3", "'left"));
    EXPECT_TRUE(m_excel.SetCellText("N3", "'PASS"));
    // Row and column count from 0 in this overload, so (21, 0) is A22. Writing it closes row 3,
    // and the next write to N3 is refused and leaves "PASS" in place.
    EXPECT_TRUE(m_excel.SetCellText(21, 0, u"'Step  12"));
    EXPECT_FALSE(m_excel.SetCellText("N3", "'too late"));
    // With indexes from 0, the limit itself is the first value outside the sheet, for rows and for
    // columns.
    EXPECT_FALSE(m_excel.SetCellText(CMsExcelControl::kMaxRows, 0, u"below the last row"));
    EXPECT_FALSE(m_excel.SetCellText(30, CMsExcelControl::kMaxColumns, u"beyond the last column"));

    EXPECT_EQ(Saved(m_excel).SheetTexts("Sheet1"),
              (QMap<QString, QString>{{"A22", "Step  12"}, {"B3", "left"}, {"N3", "PASS"}}));
}

// The file holds widths with the cell padding added, a little over the characters.
TEST_F(CMsExcelControlTest, ColumnsAreAsWideAsTheirLongestLine)
{
    ASSERT_TRUE(Start());
    m_excel.SetCellText("A1", "x");
    m_excel.SetCellText("B1", "Burst duration[ms]"); // 18 characters
    m_excel.SetCellText("C1", QString(200, 'c'));
    m_excel.SetCellText("D1", "'short\n\u00b5s \u00b5s \u00b5s \u00b5s\nend"); // 11 characters in 15 bytes
    // A shorter text further down must not narrow the column again.
    m_excel.SetCellText("B9", "'500");

    const QMap<int, double> widths = Saved(m_excel).ColumnWidths("Sheet1");
    // The keys are column numbers from 1, so 1 is A and 4 is D.
    ASSERT_EQ(widths.keys(), QList<int>({1, 2, 3, 4}));
    EXPECT_LT(widths[1], 10); // a new sheet's width
    EXPECT_GT(widths[2], 18);
    EXPECT_LT(widths[2], 21);
    EXPECT_GT(widths[3], 60); // at most 60 characters
    EXPECT_LT(widths[3], 62);
    EXPECT_GT(widths[4], 11);
    // Counting the 15 bytes of D1's longest line instead of its 11 characters would break this
    // bound.
    EXPECT_LT(widths[4], 14);
}

TEST_F(CMsExcelControlTest, OnlyNamesOfCellsOfASheetAreWritten)
{
    ASSERT_TRUE(Start());
    // The names fail for different reasons: no column, no row, row 0, a lower-case letter, stray
    // characters, or a place beyond the sheet. XFD is column 24 * 676 + 6 * 26 + 4 = 16384, so
    // XFE1 is one column too far, as A1048577 is one row too far.
    for (const char* name : {"", "2", "B", "B0", "b2", "2B", "B2x", "B 2", "XFE1", "AAAA1", "A1048577", "A-1"})
        EXPECT_FALSE(m_excel.SetCellText(name, "x")) << name;
    EXPECT_TRUE(m_excel.SetCellText("XFD1048576", "corner"));
    EXPECT_EQ(Saved(m_excel).SheetTexts("Sheet1"), (QMap<QString, QString>{{"XFD1048576", "corner"}}));
}

TEST_F(CMsExcelControlTest, OverlongTextsAreCutWithoutSplittingACharacter)
{
    ASSERT_TRUE(Start());
    const QString strSmile = QString::fromUtf8("\xF0\x9F\x99\x82"); // two UTF-16 units
    // The text limit falls between the two units of the last character that could fit:
    // kMaxCellText - 1 letters leave room for one unit, and the character needs two. It must go as
    // a whole, so the result is one unit shorter than the limit. The apostrophe does not count.
    const QString strLong = "'" + QString(CMsExcelControl::kMaxCellText - 1, 'x') + strSmile + "tail";
    m_excel.SetCellText("H11", strLong);

    EXPECT_EQ(Saved(m_excel).SheetTexts("Sheet1")["H11"], QString(CMsExcelControl::kMaxCellText - 1, 'x'));
}

TEST_F(CMsExcelControlTest, ControlCharactersInATextSurviveTheRoundTrip)
{
    ASSERT_TRUE(Start());
    // XML 1.0 has no way to hold a bell character directly, so it has to be stored escaped and
    // turned back on reading; <, & and > need escaping as well.
    m_excel.SetCellText("H11", QString("'bell\a tab\t <&>"));
    EXPECT_EQ(Saved(m_excel).SheetTexts("Sheet1")["H11"], QString("bell\a tab\t <&>"));
}

TEST_F(CMsExcelControlTest, AnExistingFileIsNeverReplaced)
{
    QFile existing(Path("book.xlsx"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier report");
    existing.close();
    ASSERT_TRUE(Start());
    m_excel.SetCellText("A1", "new");

    EXPECT_EQ(m_excel.SaveAs("book.xlsx"), CMsExcelControl::SAVE_NAME_TAKEN);
    // A taken name does not use up the workbook: the same content can be saved again under another
    // name, which is what lets a caller try names in turn.
    EXPECT_EQ(m_excel.SaveAs("book (2).xlsx"), CMsExcelControl::SAVE_OK);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "an earlier report");
    EXPECT_EQ(XlsxWorkbook(Path("book (2).xlsx")).SheetTexts("Sheet1")["A1"], "new");
    // The hidden files are part of this list, so neither the refused save nor the good one may
    // leave a scratch file here.
    EXPECT_EQ(Files(), QStringList({"book (2).xlsx", "book.xlsx"}));
}

TEST_F(CMsExcelControlTest, NamesThatReachOutsideTheFolderAreRefused)
{
    ASSERT_TRUE(Start());
    for (const char* name : {"", "..", "../escape.xlsx", "sub/book.xlsx"})
        EXPECT_EQ(m_excel.SaveAs(name), CMsExcelControl::SAVE_FAILED) << name;
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath("../escape.xlsx")));
}

// The sheets' scratch files are closed however the workbook ends, also
// for a sheet without cells.
TEST_F(CMsExcelControlTest, AWorkbookLeavesNoFileOpenAndADroppedOneNothingBehind)
{
    // Linux shows one entry here for each open descriptor. QDir::System is needed to list those
    // that lead to pipes or sockets. Listing the folder opens a descriptor too, but equally in
    // both counts.
    auto openFiles = [] { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(); };
    // Adding "none" selects it, so "rows" has to be selected again before the cell is written;
    // "none" stays without cells.
    auto start = [](CMsExcelControl& excel) {
        const bool bStarted = excel.StartExcel() && excel.AddSheet("rows") && excel.AddSheet("none");
        excel.SelectSheet(0);
        excel.SetCellText("A1", "a cell");
        return bStarted;
    };
    const qsizetype nOpenBefore = openFiles();
    {
        CMsExcelControl excel(Path("saved"));
        ASSERT_TRUE(start(excel));
        ASSERT_EQ(excel.SaveAs("book.xlsx"), CMsExcelControl::SAVE_OK);
    }
    {
        // This one goes out of scope without SaveAs, so its destructor has to do the cleaning up,
        // before the descriptors are counted.
        CMsExcelControl excel(Path("dropped"));
        ASSERT_TRUE(start(excel));
    }
    EXPECT_EQ(openFiles(), nOpenBefore);
    constexpr QDir::Filters kAll = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    EXPECT_EQ(QDir(Path("saved")).entryList(kAll), QStringList({"book.xlsx"}));
    EXPECT_EQ(QDir(Path("dropped")).entryList(kAll), QStringList());
}

// In a folder others may write in, a colleague who puts a link to the
// user's own file where the workbook is being written, or swaps the folder
// it is written in, never has the workbook written through the link.
TEST_F(CMsExcelControlTest, AColleaguesLinkInASharedFolderIsNeverWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a colleague takes a second user, which only root can be";
    const QString strShared = Path("shared");
    // The temporary folder is private to its owner; 0711 lets the second user pass through it. The
    // shared folder gets its mode from chmod because the umask would narrow what mkpath gives, and
    // 0777 lets that user rename and delete entries made by others.
    ASSERT_TRUE(QDir().mkpath(strShared));
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0711);
    ::chmod(QFile::encodeName(strShared).constData(), 0777); // no sticky bit
    const QString strOwn = Path("own.txt");
    QFile own(strOwn);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the user's own file\n");
    own.close();

    CMsExcelControl excel(strShared);
    // The workbook is begun before the script runs and saved after it, so the script acts in the
    // middle of the writing.
    ASSERT_TRUE(excel.StartExcel() && excel.AddSheet("Sheet1"));
    excel.SetCellText("A1", "report");
    // $1 is the shared folder and $2 the user's own file. A report folder gets a link inside it,
    // then is moved aside and replaced by one holding the link; a plain report file is replaced by
    // the link. Steps that are denied are passed over, since the script ends with exit 0.
    const QString strColleague = QStringLiteral(R"(
        cd "$1" || exit 1
        for f in .kestrix-report-*; do
            if [ -d "$f" ] && [ ! -L "$f" ]; then
                ln -s "$2" "$f/report.xlsx"
                mv "$f" "$f.moved" && mkdir -m 777 "$f" && ln -s "$2" "$f/report.xlsx"
            elif [ -f "$f" ]; then
                rm -f "$f" && ln -s "$2" "$f"
            fi
        done
        exit 0)");
    // The second "sh" fills $0, so the two paths arrive as $1 and $2. Clearing the groups keeps
    // the script from retaining root's supplementary ones.
    QProcess colleague;
    colleague.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c", strColleague, "sh",
                                strShared, strOwn});
    ASSERT_TRUE(colleague.waitForFinished(10000));
    ASSERT_EQ(colleague.exitCode(), 0) << colleague.readAllStandardError().toStdString();

    EXPECT_EQ(excel.SaveAs("book.xlsx"), CMsExcelControl::SAVE_OK) << excel.GetErrorText().toStdString();
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "the user's own file\n");
    EXPECT_EQ(QFileInfo(QDir(strShared).filePath("book.xlsx")).isSymLink(), false);
    EXPECT_EQ(XlsxWorkbook(QDir(strShared).filePath("book.xlsx")).SheetTexts("Sheet1")["A1"], "report");
}

// A killed report leaves its folder behind; the next report in the folder
// removes it, unless a process still holds it.
TEST_F(CMsExcelControlTest, WhatAKilledReportLeftIsRemovedByTheNext)
{
    // The two leftovers are made alike, so the lock taken below is the one difference between
    // them.
    for (const char* szName : {".kestrix-report-left", ".kestrix-report-held"}) {
        ASSERT_TRUE(QDir().mkdir(Path(szName)));
        ::chmod(QFile::encodeName(Path(szName)).constData(), 0700);
        QFile part(QDir(Path(szName)).filePath("report.xlsx"));
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    }
    // The lock belongs to this open of the folder, so another open meets it even within the same
    // process. That lets the test play the process that still holds its report.
    const int fdHeld = ::open(QFile::encodeName(Path(".kestrix-report-held")).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(fdHeld, LOCK_EX), 0);
    ASSERT_TRUE(Start());
    // The lock has to last until the save is done; released earlier, the held folder would look
    // abandoned like the other.
    Saved(m_excel);
    ::close(fdHeld);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({".kestrix-report-held", "book.xlsx"}));
}

TEST_F(CMsExcelControlTest, AFolderThatCannotBeMadeFailsTheStart)
{
    QFile file(Path("plain file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A plain file stands where a parent folder is needed, so the path cannot be created even by
    // root.
    CMsExcelControl excel(Path("plain file/reports"));
    EXPECT_FALSE(excel.StartExcel());
    EXPECT_EQ(excel.GetErrorText(), "Not a directory"); // the system's reason
    EXPECT_EQ(excel.GetSheetCount(), 0);
}

} // namespace
