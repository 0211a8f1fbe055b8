/*
 * Loads an .xlsx file into memory in the constructor, taking each XML part out of the archive with
 * the unzip program and walking it with a QXmlStreamReader. Styles and shared strings are read
 * first, because the cells of a sheet refer to both by index. ReadSheets then follows the
 * workbook's sheet list, has ReadSheet parse each part, and adds print areas and titles from the
 * defined names. A part that can't be extracted reads as empty, which leaves its data out without
 * an error.
 */
#include "report/XlsxWorkbook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Control characters are stored as _xHHHH_ escapes.
QString Unescape(QString strText)
{
    static const QRegularExpression escape("_x([0-9A-F]{4})_");
    QRegularExpressionMatch match;
    qsizetype nFrom = 0;
    // The search resumes behind the character just put in, so a decoded character never becomes
    // part of another escape: "_x005F_x000A_" turns into the literal text "_x000A_", not into an
    // underscore and a line feed.
    while ((match = escape.match(strText, nFrom)).hasMatch()) {
        strText.replace(match.capturedStart(), match.capturedLength(), QChar(match.captured(1).toUShort(nullptr, 16)));
        nFrom = match.capturedStart() + 1;
    }
    return strText;
}

// The text of the element the reader is on: all <t> texts inside it.
QString ElementText(QXmlStreamReader& xml)
{
    // Copied, because the reader's name changes with each readNext.
    const QString strEnd = xml.name().toString();
    QString strText;
    // Text split into formatted runs is joined: runs "ab" and "cd" give "abcd". The reader is left
    // on the end tag of the element it started on.
    while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == strEnd)) {
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            strText += xml.readElementText();
    }
    return Unescape(strText);
}

} // namespace

XlsxWorkbook::XlsxWorkbook(const QString& strPath) : m_strPath(strPath)
{
    ReadStyles();
    ReadSharedStrings();
    ReadSheets();
}

QByteArray XlsxWorkbook::Entry(const QString& strEntry) const
{
    QProcess unzip;
    unzip.start("unzip", {"-p", m_strPath, strEntry});
    // A program that doesn't start, a timeout after 30 seconds and an error exit all give the same
    // empty result.
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

void XlsxWorkbook::ReadStyles()
{
    QXmlStreamReader xml(Entry("xl/styles.xml"));
    QStringList textFormats = {"49"}; // built in, or defined as "@"
    // Other sections of the styles part hold xf elements too, but a cell's style number counts
    // only those in cellXfs. Appending them in document order makes the list position equal to
    // that number.
    bool bInCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt") &&
            xml.attributes().value("formatCode") == QLatin1String("@"))
            textFormats.append(xml.attributes().value("numFmtId").toString());
        else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
            bInCellXfs = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            bInCellXfs = false;
        else if (bInCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
            m_styles.append(Cell{{}, textFormats.contains(xml.attributes().value("numFmtId")), false, false});
        else if (bInCellXfs && xml.isStartElement() && xml.name() == QLatin1String("alignment")) {
            // An alignment element is a child of its xf, so the style it belongs to is the last
            // one appended.
            m_styles.back().bTop = xml.attributes().value("vertical") == QLatin1String("top");
            m_styles.back().bWrap = xml.attributes().value("wrapText") == QLatin1String("1");
        }
    }
}

void XlsxWorkbook::ReadSharedStrings()
{
    QXmlStreamReader xml(Entry("xl/sharedStrings.xml"));
    while (!xml.atEnd()) {
        // An empty si is appended as well, since skipping it would shift the index of every later
        // string.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            m_sharedStrings.append(ElementText(xml));
    }
}

void XlsxWorkbook::ReadSheets()
{
    // The sheet list names only relationship ids, so the map to part paths has to be complete
    // before it is read.
    QMap<QString, QString> targets; // relationship id -> part
    QXmlStreamReader rels(Entry("xl/_rels/workbook.xml.rels"));
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship"))
            targets[rels.attributes().value("Id").toString()] = rels.attributes().value("Target").toString();
    }
    QXmlStreamReader xml(Entry("xl/workbook.xml"));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Defined names follow the sheet list in the workbook part, so the sheets are already
        // stored. In the other order, the assignment of the whole sheet below would overwrite
        // their printing data.
        if (xml.name() == QLatin1String("definedName"))
            ReadDefinedName(xml);
        if (xml.name() != QLatin1String("sheet"))
            continue;
        const QString strName = xml.attributes().value("name").toString();
        const QString strTarget = targets.value(xml.attributes().value("r:id").toString());
        m_sheetNames.append(strName);
        // Targets are taken as relative to xl/, so "worksheets/sheet1.xml" is read from
        // "xl/worksheets/sheet1.xml".
        m_sheets[strName] = ReadSheet(Entry("xl/" + strTarget));
    }
}

// Print areas and titles are names of the workbook, each for one sheet.
void XlsxWorkbook::ReadDefinedName(QXmlStreamReader& xml)
{
    const QString strName = xml.attributes().value("name").toString();
    // localSheetId is the position in the sheet list counted from 0, so 1 means the second sheet.
    Printing& printing = m_sheets[m_sheetNames.value(xml.attributes().value("localSheetId").toInt())].printing;
    if (strName == QLatin1String("_xlnm.Print_Area"))
        printing.strArea = xml.readElementText();
    else if (strName == QLatin1String("_xlnm.Print_Titles"))
        printing.strTitles = xml.readElementText();
}

// Called for each start element of a sheet; elements other than these three leave the data
// unchanged, and an absent attribute gives an empty string.
void XlsxWorkbook::ReadPrinting(QXmlStreamReader& xml, Printing& printing)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (xml.name() == QLatin1String("pageSetUpPr")) {
        printing.bFitToPage = attributes.value("fitToPage") == QLatin1String("1");
    } else if (xml.name() == QLatin1String("pageSetup")) {
        printing.strOrientation = attributes.value("orientation").toString();
        printing.strPaperSize = attributes.value("paperSize").toString();
        printing.strFitToWidth = attributes.value("fitToWidth").toString();
        printing.strFitToHeight = attributes.value("fitToHeight").toString();
    } else if (xml.name() == QLatin1String("oddFooter")) {
        printing.strFooter = xml.readElementText();
    }
}

XlsxWorkbook::Sheet XlsxWorkbook::ReadSheet(const QByteArray& data) const
{
    Sheet sheet;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("col")) {
            // One col element can cover a range: min 2 and max 4 store the same width for columns
            // 2, 3 and 4.
            for (int nCol = xml.attributes().value("min").toInt(); nCol <= xml.attributes().value("max").toInt(); ++nCol)
                sheet.widths[nCol] = xml.attributes().value("width").toDouble();
        }
        // Only heights set explicitly are kept, so a row without an entry has an automatic height.
        if (xml.name() == QLatin1String("row") && xml.attributes().value("customHeight") == QLatin1String("1"))
            sheet.heights[xml.attributes().value("r").toInt()] = xml.attributes().value("ht").toDouble();
        ReadPrinting(xml, sheet.printing);
        if (xml.name() != QLatin1String("c"))
            continue;
        const QString strName = xml.attributes().value("r").toString();
        const QString strType = xml.attributes().value("t").toString();
        // The cell starts as a copy of its style. Without an "s" attribute the number is 0, the
        // default style.
        Cell cell = m_styles.value(xml.attributes().value("s").toInt());
        if (strType == QLatin1String("inlineStr")) {
            cell.text = ElementText(xml);
        } else if (strType == QLatin1String("s")) {
            // The cell holds an index, not the text: a v of 3 fetches the fourth shared string.
            xml.readNextStartElement(); // <v>
            cell.text = m_sharedStrings.value(xml.readElementText().toInt());
        }
        // Cells of other types, such as numbers, are stored too, with their style but no text.
        sheet.cells[strName] = cell;
    }
    return sheet;
}

QMap<QString, QString> XlsxWorkbook::SheetTexts(const QString& strSheet) const
{
    QMap<QString, QString> texts;
    // Held in a local so that begin and end belong to the same container.
    const Cells cells = SheetCells(strSheet);
    for (auto it = cells.begin(); it != cells.end(); ++it)
        texts[it.key()] = it->text;
    return texts;
}
