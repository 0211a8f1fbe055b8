#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class QXmlStreamReader;

// A written .xlsx workbook read back for checking: the sheet names in order
// and, per sheet, every written cell with its text and the parts of its
// format that the report relies on.
class XlsxWorkbook
{
public:
    struct Cell {
        QString text;
        bool bTextFormat = false; // number format "@"
        bool bTop = false;        // aligned to the top
        bool bWrap = false;
    };
    using Cells = QMap<QString, Cell>; // by A1 name
    // How a sheet prints, as its file says.
    struct Printing {
        QString strOrientation; // "landscape", "portrait", or empty as made
        QString strPaperSize;   // "9" for A4; empty as made (Letter)
        bool bFitToPage = false;
        QString strFitToWidth, strFitToHeight; // pages; empty when not given
        QString strArea;   // the print area, "Content!$A$1:$N$22"
        QString strTitles; // the rows repeated atop every page
        QString strFooter;
    };

    explicit XlsxWorkbook(const QString& strPath);

    // Empty when the file is no readable workbook.
    QStringList SheetNames() const { return m_sheetNames; }
    Cells SheetCells(const QString& strSheet) const { return m_sheets.value(strSheet).cells; }
    // Set column widths by column number from 1; columns left as made are missing.
    QMap<int, double> ColumnWidths(const QString& strSheet) const { return m_sheets.value(strSheet).widths; }
    // The texts of the written cells of a sheet, by A1 name.
    QMap<QString, QString> SheetTexts(const QString& strSheet) const;
    // Rows given a height of their own, by row number from 1, in points.
    QMap<int, double> RowHeights(const QString& strSheet) const { return m_sheets.value(strSheet).heights; }
    Printing SheetPrinting(const QString& strSheet) const { return m_sheets.value(strSheet).printing; }

private:
    QByteArray Entry(const QString& strEntry) const;
    void ReadStyles();
    void ReadSharedStrings();
    void ReadSheets();
    struct Sheet {
        Cells cells;
        QMap<int, double> widths;
        QMap<int, double> heights;
        Printing printing;
    };
    Sheet ReadSheet(const QByteArray& xml) const;
    static void ReadPrinting(QXmlStreamReader& xml, Printing& printing);
    void ReadDefinedName(QXmlStreamReader& xml);

    QString m_strPath;
    QStringList m_sheetNames;
    QList<Cell> m_styles; // format parts by style index
    QStringList m_sharedStrings;
    QMap<QString, Sheet> m_sheets;
};
