/*
 * Collects sheets and cells in memory and turns them into an .xlsx file in two stages. StartExcel
 * comes first: it makes the folder and reserves a part file there, and until it succeeds there is
 * no sheet to write to. SetCellText only appends to the selected sheet; sorting, column widths and
 * formats wait for WriteWorkbook. SaveAs writes the part file once and then has SafeFile::Publish
 * give it the final name, so a taken name costs only another publish. While m_strPartPath is set,
 * the destructor removes the part file.
 */
#include "exec/CMsExcelControl.h"

#include "data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <numeric>
#include <xlsxwriter.h>

namespace {

struct WorkbookFree {
    void operator()(lxw_workbook* pBook) const { lxw_workbook_free(pBook); }
};
// Owns a workbook until workbook_close takes it over; dropping it writes nothing.
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookFree>;

// The built-in number format "@" (Text).
constexpr uint8_t kTextNumberFormat = 49;

// Column widths, in characters of the default font.
constexpr double kWidthMargin = 1.5;
// A line of 59 or more characters reaches this limit, since 59 + 1.5 is already past 60.
constexpr double kMaxColumnWidth = 60;

// Cell formats by [text entry][wraps]; the workbook owns them.
using CellFormats = lxw_format* [2][2];

void MakeFormats(lxw_workbook* pBook, CellFormats& formats)
{
    for (int bTextEntry = 0; bTextEntry < 2; ++bTextEntry) {
        for (int bWrap = 0; bWrap < 2; ++bWrap) {
            lxw_format* pFormat = workbook_add_format(pBook);
            format_set_align(pFormat, LXW_ALIGN_VERTICAL_TOP);
            if (bTextEntry)
                format_set_num_format_index(pFormat, kTextNumberFormat);
            if (bWrap)
                format_set_text_wrap(pFormat);
            formats[bTextEntry][bWrap] = pFormat;
        }
    }
}

// "B2" -> row 1, column 1. False for anything that names no cell of a sheet.
bool ParseCellName(const QString& strCell, uint32_t& nRow, uint16_t& nCol)
{
    qsizetype nLetters = 0;
    uint32_t nColumn = 0;
    // The letters are digits in base 26 that run from A = 1 to Z = 26, so "XFD" gives 24, then 24
    // * 26 + 6 = 630, then 630 * 26 + 4 = 16384, the last column allowed. The loop stops after
    // three letters; a fourth ends up in strDigits and is refused there.
    while (nLetters < 3 && nLetters < strCell.size() && strCell[nLetters] >= 'A' && strCell[nLetters] <= 'Z')
        nColumn = nColumn * 26 + (strCell[nLetters++].unicode() - 'A' + 1);
    const QString strDigits = strCell.mid(nLetters);
    // toUInt by itself would take a leading sign or space, as in "B+2", so the first character has
    // to be a digit.
    bool bOk = !strDigits.isEmpty() && strDigits[0].isDigit();
    const uint32_t nRowNumber = bOk ? strDigits.toUInt(&bOk) : 0;
    if (!bOk || nColumn < 1 || nColumn > CMsExcelControl::kMaxColumns || nRowNumber < 1 ||
        nRowNumber > CMsExcelControl::kMaxRows)
        return false;
    nRow = nRowNumber - 1;
    nCol = static_cast<uint16_t>(nColumn - 1);
    return true;
}

// At most kMaxCellText UTF-16 units, never splitting a surrogate pair.
QString FitCell(const QString& strText)
{
    if (strText.size() <= CMsExcelControl::kMaxCellText)
        return strText;
    QString strFit = strText.left(CMsExcelControl::kMaxCellText);
    // A high surrogate at the cut has lost its partner, so it goes too and the text ends one unit
    // shorter.
    if (strFit.back().isHighSurrogate())
        strFit.chop(1);
    return strFit;
}

// Characters of the longest line of a UTF-8 text.
double LongestLine(const std::string& strUtf8)
{
    size_t nLongest = 0;
    size_t nLine = 0;
    for (const char c : strUtf8) {
        // The count restarts at a line break, so "ab", a break and "abcd" give 4. A two-byte
        // letter counts once, because its second byte is a continuation byte.
        if (c == '\n')
            nLine = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // not a continuation byte
            nLongest = std::max(nLongest, ++nLine);
    }
    return static_cast<double>(nLongest);
}

bool IsPlainFileName(const QString& strFileName)
{
    return !strFileName.isEmpty() && strFileName != "." && strFileName != ".." && !strFileName.contains('/') &&
           !strFileName.contains(QDir::separator());
}

} // namespace

CMsExcelControl::CMsExcelControl(const QString& strFolder) : m_strFolder(strFolder) {}

CMsExcelControl::~CMsExcelControl()
{
    if (!m_strPartPath.isEmpty())
        QFile::remove(m_strPartPath);
}

bool CMsExcelControl::StartExcel()
{
    // The folder has to exist before a file can be reserved in it. The sheets are set up only when
    // both steps succeed, so after a failed start of a new object HasSheet stays false.
    if (!MakeFolder())
        return false;
    if (!ReservePartFile())
        return false;
    m_sheets.assign(1, Sheet{"Sheet1", {}});
    m_nSheet = 0;
    return true;
}

bool CMsExcelControl::MakeFolder()
{
    const QFileInfo folder(m_strFolder);
    if (folder.exists() && !folder.isDir())
        return Fail(QString("%1 is not a folder").arg(QDir::toNativeSeparators(m_strFolder)));
    // Cleared so that a value left by an earlier call is not reported as the reason mkpath failed.
    errno = 0;
    if (!QDir().mkpath(m_strFolder))
        return Fail(errno != 0 ? SafeFile::SystemError(errno) : QString("the folder cannot be made"));
    return true;
}

bool CMsExcelControl::ReservePartFile()
{
    for (int nTry = 0; nTry < 100; ++nTry) {
        const QString strPath = QDir(m_strFolder).filePath(
            QString(".kestrix-report-%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
        QFile file(strPath);
        // NewOnly creates the file or fails, so two writers in one folder cannot reserve the same
        // name. The empty file stays there to hold the name until WriteWorkbook fills it.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_strPartPath = strPath;
            return true;
        }
        // A failure with the file present is a name clash, and another random number is tried.
        // With no file there the cause is something else, such as a missing permission, and the
        // system's reason is reported at once.
        if (!file.exists())
            return Fail(file.errorString());
    }
    return Fail("no file can be made in it");
}

int CMsExcelControl::GetSheetCount() const
{
    return static_cast<int>(m_sheets.size());
}

void CMsExcelControl::AddSheet()
{
    if (HasSheet())
        m_sheets.push_back(Sheet{QString("Sheet%1").arg(m_sheets.size() + 1), {}});
}

bool CMsExcelControl::HasSheet() const
{
    return m_nSheet >= 0;
}

void CMsExcelControl::SelectSheet(int n)
{
    if (!HasSheet())
        return;
    // Without the test above the upper bound could be -1, below the lower one, which std::clamp
    // does not allow.
    m_nSheet = std::clamp(n, 0, GetSheetCount() - 1);
}

void CMsExcelControl::SetSheetName(const QString& strName)
{
    if (HasSheet())
        m_sheets[m_nSheet].strName = strName;
}

bool CMsExcelControl::SetCellText(const QString& strCell, const QString& strText)
{
    uint32_t nRow = 0;
    uint16_t nCol = 0;
    if (!HasSheet() || !ParseCellName(strCell, nRow, nCol))
        return false;
    // The apostrophe goes before the text is cut, so a text entry can use the full cell length.
    // Only one is dropped: ''5 leaves '5.
    const bool bTextEntry = strText.startsWith('\'');
    const QString strValue = FitCell(bTextEntry ? strText.mid(1) : strText);
    m_sheets[m_nSheet].cells.push_back(Cell{nRow, nCol, bTextEntry, strValue.toStdString()});
    return true;
}

CMsExcelControl::SaveResult CMsExcelControl::SaveAs(const QString& strFileName)
{
    if (!IsPlainFileName(strFileName)) {
        Fail(QString("\"%1\" is not a file name").arg(strFileName));
        return SAVE_FAILED;
    }
    if (m_strPartPath.isEmpty()) {
        Fail("the workbook was not started or is already saved");
        return SAVE_FAILED;
    }
    // After SAVE_NAME_TAKEN the part file is complete and is used again, so cells set between the
    // two calls do not reach the file.
    if (!m_bWritten) {
        if (!WriteWorkbook())
            return SAVE_FAILED;
        m_bWritten = true;
    }
    QString strError;
    switch (SafeFile::Publish(m_strPartPath, QDir(m_strFolder).filePath(strFileName), strError)) {
    case SafeFile::PUBLISHED:
        // With the path cleared the destructor has nothing to remove, and another SaveAs is
        // refused above.
        m_strPartPath.clear();
        return SAVE_OK;
    case SafeFile::NAME_TAKEN:
        return SAVE_NAME_TAKEN;
    case SafeFile::PUBLISH_FAILED:
        break;
    }
    Fail(strError);
    return SAVE_FAILED;
}

bool CMsExcelControl::WriteWorkbook()
{
    lxw_workbook_options options = {};
    // Cells go out row by row, so the library holds one row at a time;
    // its scratch files go beside the workbook, where we know we may write.
    options.constant_memory = LXW_TRUE;
    // Kept in a variable declared before pBook, because options holds a bare pointer into it.
    QByteArray folder = QFile::encodeName(m_strFolder);
    options.tmpdir = folder.data();
    WorkbookPtr pBook(workbook_new_opt(QFile::encodeName(m_strPartPath).constData(), &options));
    if (!pBook)
        return Fail("the workbook cannot be made");
    CellFormats formats;
    MakeFormats(pBook.get(), formats);
    for (const Sheet& sheet : m_sheets) {
        lxw_worksheet* pSheet = workbook_add_worksheet(pBook.get(), sheet.strName.toUtf8().constData());
        if (!pSheet)
            return Fail(QString("\"%1\" cannot name a sheet").arg(sheet.strName));
        if (!WriteSheet(pSheet, sheet, formats))
            return false;
    }
    // The library's errors do not say why a write failed; the system's do.
    errno = 0;
    // workbook_close frees the workbook even when it fails, so the smart pointer has to let go
    // first or it would be freed twice.
    const lxw_error error = workbook_close(pBook.release());
    if (error != LXW_NO_ERROR)
        return Fail(errno != 0 ? SafeFile::SystemError(errno) : QString(lxw_strerror(error)));
    return true;
}

bool CMsExcelControl::WriteSheet(lxw_worksheet* pSheet, const Sheet& sheet, lxw_format* const formats[2][2])
{
    for (const auto& [nCol, dWidth] : ColumnWidths(sheet))
        worksheet_set_column(pSheet, nCol, nCol, dWidth, nullptr);
    for (uint32_t i : RowOrder(sheet)) {
        const Cell& cell = sheet.cells[i];
        const bool bWrap = cell.strUtf8.find('\n') != std::string::npos;
        const lxw_error error =
            worksheet_write_string(pSheet, cell.nRow, cell.nCol, cell.strUtf8.c_str(), formats[cell.bTextEntry][bWrap]);
        if (error != LXW_NO_ERROR)
            return Fail(QString("a cell cannot be written: %1").arg(lxw_strerror(error)));
    }
    return true;
}

// Wide enough for the longest line of each column, so labels are not cut
// off by the value beside them; never narrower than a new sheet's columns.
std::map<uint16_t, double> CMsExcelControl::ColumnWidths(const Sheet& sheet)
{
    std::map<uint16_t, double> widths;
    for (const Cell& cell : sheet.cells) {
        // A line of 20 characters asks for 21.5. One of 5 characters asks for 6.5, and the column
        // keeps the default width it was entered with below.
        const double dWidth = std::min(LongestLine(cell.strUtf8) + kWidthMargin, kMaxColumnWidth);
        double& dColumn = widths.try_emplace(cell.nCol, LXW_DEF_COL_WIDTH).first->second;
        dColumn = std::max(dColumn, dWidth);
    }
    return widths;
}

// The library takes rows in ascending order only; a stable sort keeps the
// last write of a cell last, so it wins as it would on screen.
std::vector<uint32_t> CMsExcelControl::RowOrder(const Sheet& sheet)
{
    // Indexes are sorted rather than cells, so the sheet stays const and no text is copied.
    std::vector<uint32_t> order(sheet.cells.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&sheet](uint32_t a, uint32_t b) {
        const Cell& ca = sheet.cells[a];
        const Cell& cb = sheet.cells[b];
        return ca.nRow != cb.nRow ? ca.nRow < cb.nRow : ca.nCol < cb.nCol;
    });
    return order;
}

bool CMsExcelControl::Fail(const QString& strError)
{
    m_strError = strError;
    return false;
}

QString CMsExcelControl::GetErrorText() const
{
    return m_strError;
}
