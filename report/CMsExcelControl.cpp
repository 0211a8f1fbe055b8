#include "report/CMsExcelControl.h"

#include "data/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

constexpr uint8_t kPaperA4 = 9; // the workbook's paper-size code for A4

// The workbook's name in its folder, and that folder's: hidden, and told by
// the next report in the folder when a killed one left it.
const QString kWorkbookName = QStringLiteral("report.xlsx");
const QString kWorkFolderPrefix = QStringLiteral(".kestrix-report-");

// The built-in number format "@" (Text).
constexpr uint8_t kTextNumberFormat = 49;

// Column widths, in characters of the default font.
constexpr double kWidthMargin = 1.5;
constexpr double kMaxColumnWidth = 60;
// Characters of a line that wraps in the widest column.
constexpr size_t kWrapWidth = size_t(kMaxColumnWidth - kWidthMargin);

// "B2" -> row 1, column 1. False for anything that names no cell of a sheet.
bool ParseCellName(const QString& strCell, uint32_t& nRow, uint16_t& nCol)
{
    qsizetype nLetters = 0;
    uint32_t nColumn = 0;
    while (nLetters < 3 && nLetters < strCell.size() && strCell[nLetters] >= 'A' && strCell[nLetters] <= 'Z')
        nColumn = nColumn * 26 + (strCell[nLetters++].unicode() - 'A' + 1);
    const QString strDigits = strCell.mid(nLetters);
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
QStringView FitCell(QStringView text)
{
    if (text.size() <= CMsExcelControl::kMaxCellText)
        return text;
    QStringView fit = text.first(CMsExcelControl::kMaxCellText);
    if (fit.back().isHighSurrogate())
        fit.chop(1);
    return fit;
}

// Characters of the longest line of a UTF-8 text.
double LongestLine(const QByteArray& utf8)
{
    size_t nLongest = 0;
    size_t nLine = 0;
    for (const char c : utf8) {
        if (c == '\n')
            nLine = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) // not a continuation byte
            nLongest = std::max(nLongest, ++nLine);
    }
    return static_cast<double>(nLongest);
}

// Lines a UTF-8 text takes in its cell: one for each line break, and more
// for a line longer than the widest column. A text of more than one wraps.
int ShownLines(const QByteArray& utf8)
{
    int nLines = 0;
    size_t nLine = 0;
    auto endLine = [&] {
        nLines += int(std::max<size_t>(1, (nLine + kWrapWidth - 1) / kWrapWidth));
        nLine = 0;
    };
    for (const char c : utf8) {
        if (c == '\n')
            endLine();
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++nLine;
    }
    endLine();
    return nLines;
}

bool IsPlainFileName(const QString& strFileName)
{
    return !strFileName.isEmpty() && strFileName != "." && strFileName != ".." && !strFileName.contains('/') &&
           !strFileName.contains(QDir::separator());
}

// The scratch file that holds a sheet's finished rows. The library closes it
// only when it copies the rows into the workbook, so it stays open for a
// sheet without rows and for a workbook that is dropped unsaved.
void CloseRowFile(lxw_worksheet* pSheet)
{
    if (pSheet->optimize_tmpfile) {
        std::fclose(pSheet->optimize_tmpfile);
        pSheet->optimize_tmpfile = nullptr;
    }
}

bool HasRows(const lxw_worksheet* pSheet)
{
    return pSheet->dim_rowmin != LXW_ROW_MAX;
}

// Why a write of finished rows to a sheet's scratch file failed, once what
// it still holds back is written too; 0 when none did. The library does not
// look: a full disk or a file-size limit would leave a short sheet in a
// workbook that seems whole.
int RowFileError(lxw_worksheet* pSheet)
{
    std::FILE* pFile = pSheet->optimize_tmpfile;
    errno = 0;
    if (!pFile || (std::fflush(pFile) == 0 && !std::ferror(pFile)))
        return 0;
    return errno != 0 ? errno : EIO;
}

} // namespace

// Dropping a workbook writes nothing.
void CMsExcelControl::WorkbookFree::operator()(lxw_workbook* pBook) const
{
    lxw_workbook_free(pBook);
}

CMsExcelControl::CMsExcelControl(const QString& strFolder) : m_strFolder(strFolder) {}

// The work folder goes with what is left in it.
CMsExcelControl::~CMsExcelControl()
{
    if (m_pBook) {
        for (const Sheet& sheet : m_sheets)
            CloseRowFile(sheet.pSheet);
    }
    m_pBook.reset();
}

bool CMsExcelControl::StartExcel()
{
    QString strError;
    if (!MakeFolder())
        return false;
    if (!m_work.Make(m_strFolder, kWorkFolderPrefix, strError))
        return Fail(strError);
    lxw_workbook_options options = {};
    // Rows go out as soon as a later one is begun, so the library holds one
    // row of each sheet; its scratch files go beside the workbook, where
    // nobody else can reach them.
    options.constant_memory = LXW_TRUE;
    QByteArray folder = QFile::encodeName(m_work.Path());
    options.tmpdir = folder.data();
    m_pBook.reset(workbook_new_opt(QFile::encodeName(m_work.Path() + u'/' + kWorkbookName).constData(), &options));
    if (!m_pBook)
        return Fail("the workbook cannot be made");
    for (int bTextEntry = 0; bTextEntry < 2; ++bTextEntry) {
        for (int bWrap = 0; bWrap < 2; ++bWrap) {
            lxw_format* pFormat = workbook_add_format(m_pBook.get());
            format_set_align(pFormat, LXW_ALIGN_VERTICAL_TOP);
            if (bTextEntry)
                format_set_num_format_index(pFormat, kTextNumberFormat);
            if (bWrap)
                format_set_text_wrap(pFormat);
            m_apFormats[bTextEntry][bWrap] = pFormat;
        }
    }
    return true;
}

bool CMsExcelControl::MakeFolder()
{
    const QFileInfo folder(m_strFolder);
    if (folder.exists() && !folder.isDir())
        return Fail(QString("%1 is not a folder").arg(QDir::toNativeSeparators(m_strFolder)));
    errno = 0;
    if (!QDir().mkpath(m_strFolder))
        return Fail(errno != 0 ? SafeFile::SystemError(errno) : QString("the folder cannot be made"));
    return true;
}

bool CMsExcelControl::AddSheet(const QString& strName)
{
    if (!m_pBook)
        return Fail("the workbook was not started or is already saved");
    const QByteArray name = strName.toUtf8();
    if (strName.isEmpty() || workbook_validate_sheet_name(m_pBook.get(), name.constData()) != LXW_NO_ERROR)
        return Fail(QString("\"%1\" cannot name a sheet").arg(strName));
    errno = 0;
    lxw_worksheet* pSheet = workbook_add_worksheet(m_pBook.get(), name.constData());
    if (!pSheet)
        return Fail(errno != 0 ? SafeFile::SystemError(errno) : QString("the sheet \"%1\" cannot be made").arg(strName));
    m_sheets.push_back(Sheet{pSheet, {}});
    m_nSheet = GetSheetCount() - 1;
    return true;
}

int CMsExcelControl::GetSheetCount() const
{
    return static_cast<int>(m_sheets.size());
}

bool CMsExcelControl::HasSheet() const
{
    return m_nSheet >= 0;
}

void CMsExcelControl::SelectSheet(int n)
{
    if (HasSheet())
        m_nSheet = std::clamp(n, 0, GetSheetCount() - 1);
}

void CMsExcelControl::SetPageSetup(const PageSetup& setup)
{
    if (!HasSheet())
        return;
    Sheet& sheet = m_sheets[m_nSheet];
    if (setup.bLandscape)
        worksheet_set_landscape(sheet.pSheet);
    worksheet_set_paper(sheet.pSheet, kPaperA4);
    worksheet_fit_to_pages(sheet.pSheet, 1, 0);
    if (setup.nRepeatFirst >= 0)
        worksheet_repeat_rows(sheet.pSheet, lxw_row_t(setup.nRepeatFirst), lxw_row_t(setup.nRepeatLast));
    worksheet_set_footer(sheet.pSheet, "&L&A&RPage &P of &N");
    sheet.bPrintArea = true;
}

bool CMsExcelControl::SetCellText(const QString& strCell, const QString& strText)
{
    uint32_t nRow = 0;
    uint16_t nCol = 0;
    return ParseCellName(strCell, nRow, nCol) && SetCellText(nRow, nCol, strText);
}

bool CMsExcelControl::SetCellText(uint32_t nRow, uint16_t nCol, QStringView text)
{
    if (!HasSheet() || nRow >= kMaxRows || nCol >= kMaxColumns)
        return false;
    const bool bTextEntry = text.startsWith(u'\'');
    const QStringView value = FitCell(bTextEntry ? text.sliced(1) : text);
    m_utf8.resize(m_toUtf8.requiredSpace(value.size()));
    m_utf8.truncate(m_toUtf8.appendToBuffer(m_utf8.data(), value) - m_utf8.constData());
    Sheet& sheet = m_sheets[m_nSheet];
    const int nLines = ShownLines(m_utf8);
    lxw_format* pFormat = m_apFormats[bTextEntry][nLines > 1];
    if (worksheet_write_string(sheet.pSheet, nRow, nCol, m_utf8.constData(), pFormat) != LXW_NO_ERROR)
        return false;
    NoteWidth(sheet, nCol);
    NoteHeight(sheet, nRow, nLines);
    return true;
}

// A row goes out once a later one is begun, so its height is set while its
// cells are written: as many default rows as its tallest cell has lines.
void CMsExcelControl::NoteHeight(Sheet& sheet, uint32_t nRow, int nLines)
{
    if (nRow != sheet.nTallRow) {
        sheet.nTallRow = nRow;
        sheet.nTallLines = 1;
    }
    if (nLines <= sheet.nTallLines)
        return;
    sheet.nTallLines = nLines;
    worksheet_set_row(sheet.pSheet, nRow, nLines * LXW_DEF_ROW_HEIGHT, nullptr);
}

// Wide enough for the longest line of the column's cell being written, so
// labels are not cut off by the value beside them; never narrower than a
// new sheet's columns.
void CMsExcelControl::NoteWidth(Sheet& sheet, uint16_t nCol) const
{
    const double dWidth = std::min(LongestLine(m_utf8) + kWidthMargin, kMaxColumnWidth);
    if (nCol >= sheet.widths.size())
        sheet.widths.resize(nCol + 1u, 0.0);
    sheet.widths[nCol] = std::max({sheet.widths[nCol], dWidth, LXW_DEF_COL_WIDTH});
}

CMsExcelControl::SaveResult CMsExcelControl::SaveAs(const QString& strFileName)
{
    if (!IsPlainFileName(strFileName)) {
        Fail(QString("\"%1\" is not a file name").arg(strFileName));
        return SAVE_FAILED;
    }
    if (!m_work.IsMade() || (!m_pBook && !m_bWritten)) {
        Fail("the workbook was not started or is already saved");
        return SAVE_FAILED;
    }
    if (m_pBook && !CloseWorkbook())
        return SAVE_FAILED;
    QString strError;
    switch (m_work.Publish(kWorkbookName, strFileName, strError)) {
    case SafeFile::PUBLISHED:
        m_bWritten = false;
        m_work.Remove();
        return SAVE_OK;
    case SafeFile::NAME_TAKEN:
        return SAVE_NAME_TAKEN;
    case SafeFile::PUBLISH_FAILED:
        break;
    }
    Fail(strError);
    return SAVE_FAILED;
}

// Makes sure every finished row reached its scratch file, sets the column
// widths, which go before the rows in the file but are known only now, and
// writes the workbook into its folder.
bool CMsExcelControl::CloseWorkbook()
{
    for (const Sheet& sheet : m_sheets) {
        if (const int nError = RowFileError(sheet.pSheet))
            return Fail(SafeFile::SystemError(nError));
    }
    for (const Sheet& sheet : m_sheets) {
        for (size_t nCol = 0; nCol < sheet.widths.size(); ++nCol) {
            if (sheet.widths[nCol] > 0)
                worksheet_set_column(sheet.pSheet, lxw_col_t(nCol), lxw_col_t(nCol), sheet.widths[nCol], nullptr);
        }
        if (!HasRows(sheet.pSheet))
            CloseRowFile(sheet.pSheet);
        else if (sheet.bPrintArea)
            worksheet_print_area(sheet.pSheet, 0, 0, sheet.pSheet->dim_rowmax, sheet.pSheet->dim_colmax);
    }
    m_sheets.clear(); // closing frees them
    m_nSheet = -1;
    // The library's errors do not say why a write failed; the system's do.
    errno = 0;
    const lxw_error error = workbook_close(m_pBook.release());
    const int nError = errno;
    m_bWritten = error == LXW_NO_ERROR;
    if (m_bWritten)
        return true;
    return Fail(nError != 0 ? SafeFile::SystemError(nError) : QString(lxw_strerror(error)));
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
