#pragma once

#include "data/PrivateFolder.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

struct lxw_format;
struct lxw_workbook;
struct lxw_worksheet;

// A spreadsheet workbook streamed into an .xlsx file, holding one row of
// each sheet in memory whatever the size of the sheet.
//
// Sheets are named when they are added. The cells of a sheet go out row by
// row: within a row they may come in any order (the last write of a cell
// wins), but once a later row is written the rows above it are closed. A
// text that starts with an apostrophe is a text entry: the apostrophe is
// dropped and the cell gets the Text number format, so it stays text when
// someone edits it. Every written cell is aligned to the top; cells with
// line breaks or lines longer than the widest column also wrap, and their
// row is as high as their lines need.
// Columns are saved as wide as their longest text line.
class CMsExcelControl
{
public:
    // Sheet limits of the file format.
    static constexpr uint32_t kMaxRows = 1048576;
    static constexpr uint32_t kMaxColumns = 16384;
    static constexpr int kMaxCellText = 32767;

    enum SaveResult {
        SAVE_OK,
        SAVE_NAME_TAKEN, // a file of that name exists; nothing was replaced
        SAVE_FAILED,     // see GetErrorText
    };

    // The workbook will be saved into strFolder.
    explicit CMsExcelControl(const QString& strFolder);
    virtual ~CMsExcelControl();

    CMsExcelControl(const CMsExcelControl&) = delete;
    CMsExcelControl& operator=(const CMsExcelControl&) = delete;

    // Starts a new workbook without sheets, making sure first that a file can
    // be created in the folder (creating the folder when it is missing).
    // False, with GetErrorText, when it cannot.
    bool StartExcel();

    // Adds a sheet after the others and makes it the one written. False,
    // with GetErrorText, when the name cannot name a sheet or the sheet's
    // scratch file cannot be made.
    bool AddSheet(const QString& strName);
    int GetSheetCount() const;
    // Makes sheet n (0-based, clamped to the sheets there are) the one written.
    void SelectSheet(int n);

    // How the current sheet prints: one page wide, across the page when
    // bLandscape, the rows nRepeatFirst to nRepeatLast (from 0) at the top
    // of every page when nRepeatFirst is not negative, its name and the page
    // number at the foot. Only what was written is printed.
    struct PageSetup {
        bool bLandscape = false;
        int nRepeatFirst = -1;
        int nRepeatLast = -1;
    };
    void SetPageSetup(const PageSetup& setup);

    // False when strCell names no cell of a sheet or a cell in a row above
    // one already written on the sheet; texts longer than a cell holds are
    // cut at kMaxCellText characters.
    bool SetCellText(const QString& strCell, const QString& strText);
    // The same by 0-based row and column, for tables written row by row.
    bool SetCellText(uint32_t nRow, uint16_t nCol, QStringView text);

    // Finishes the workbook and gives it strFileName in the folder, never
    // replacing anything of that name and never writing through a symbolic
    // link. May be called again with another name after SAVE_NAME_TAKEN.
    // Until then the workbook is written in a folder of its own inside the
    // folder, which nobody else can enter.
    SaveResult SaveAs(const QString& strFileName);

    // Why the last step failed, e.g. "No space left on device".
    QString GetErrorText() const;

private:
    struct WorkbookFree {
        void operator()(lxw_workbook* pBook) const;
    };
    struct Sheet {
        lxw_worksheet* pSheet; // the workbook owns it
        std::vector<double> widths; // by column, in characters; 0 for a column without cells
        uint32_t nTallRow = 0; // the row being written, and the most lines of a cell in it
        int nTallLines = 1;
        bool bPrintArea = false;
    };

    bool HasSheet() const;
    bool MakeFolder();
    bool CloseWorkbook();
    void NoteWidth(Sheet& sheet, uint16_t nCol) const;
    static void NoteHeight(Sheet& sheet, uint32_t nRow, int nLines);
    bool Fail(const QString& strError);

    QString m_strFolder;
    PrivateFolder m_work; // holds the workbook until it is saved
    bool m_bWritten = false; // the workbook is whole in m_work
    std::unique_ptr<lxw_workbook, WorkbookFree> m_pBook; // until it is closed
    lxw_format* m_apFormats[2][2] = {}; // by [text entry][wraps]; the workbook owns them
    std::vector<Sheet> m_sheets;
    int m_nSheet = -1;
    QStringEncoder m_toUtf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_utf8; // the cell text being written, reused
    QString m_strError;
};
