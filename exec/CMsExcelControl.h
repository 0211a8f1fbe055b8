#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct lxw_format;
struct lxw_worksheet;

// A spreadsheet workbook built in memory and saved as an .xlsx file.
//
// Sheets are addressed by index and cells by A1 names, in any order; nothing
// is written to disk before SaveAs. A text that starts with an apostrophe is
// a text entry: the apostrophe is dropped and the cell gets the Text number
// format, so it stays text when someone edits it. Every written cell is
// aligned to the top; cells with line breaks also wrap. Columns are saved
// as wide as their longest text line.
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

    // Starts a new workbook with one sheet, making sure first that a file can
    // be created in the folder (creating the folder when it is missing).
    // False, with GetErrorText, when it cannot.
    bool StartExcel();

    int GetSheetCount() const;
    void AddSheet();

    // Makes sheet n (0-based, clamped to the sheets there are) the one written.
    void SelectSheet(int n);
    void SetSheetName(const QString& strName);

    // False when strCell names no cell of a sheet; texts longer than a cell
    // holds are cut at kMaxCellText characters.
    bool SetCellText(const QString& strCell, const QString& strText);

    // Writes the workbook and gives it strFileName in the folder, never
    // replacing anything of that name and never writing through a symbolic
    // link. May be called again with another name after SAVE_NAME_TAKEN.
    SaveResult SaveAs(const QString& strFileName);

    // Why the last step failed, e.g. "No space left on device".
    QString GetErrorText() const;

private:
    struct Cell {
        uint32_t nRow;
        uint16_t nCol;
        bool bTextEntry;
        std::string strUtf8; // short texts stay inside the string object
    };
    struct Sheet {
        QString strName;
        std::deque<Cell> cells; // in the order written
    };

    bool HasSheet() const;
    bool MakeFolder();
    bool ReservePartFile();
    bool WriteWorkbook();
    bool WriteSheet(lxw_worksheet* pSheet, const Sheet& sheet, lxw_format* const formats[2][2]);
    static std::map<uint16_t, double> ColumnWidths(const Sheet& sheet);
    static std::vector<uint32_t> RowOrder(const Sheet& sheet);
    bool Fail(const QString& strError);

    QString m_strFolder;
    QString m_strPartPath; // the workbook while it is written, beside its final name
    bool m_bWritten = false;
    std::vector<Sheet> m_sheets;
    int m_nSheet = -1;
    QString m_strError;
};
