#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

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

    explicit XlsxWorkbook(const QString& strPath);

    // Empty when the file is no readable workbook.
    QStringList SheetNames() const { return m_sheetNames; }
    Cells SheetCells(const QString& strSheet) const { return m_sheets.value(strSheet).cells; }
    // Set column widths by column number from 1; columns left as made are missing.
    QMap<int, double> ColumnWidths(const QString& strSheet) const { return m_sheets.value(strSheet).widths; }
    // The texts of the written cells of a sheet, by A1 name.
    QMap<QString, QString> SheetTexts(const QString& strSheet) const;

private:
    QByteArray Entry(const QString& strEntry) const;
    void ReadStyles();
    void ReadSharedStrings();
    void ReadSheets();
    struct Sheet {
        Cells cells;
        QMap<int, double> widths;
    };
    Sheet ReadSheet(const QByteArray& xml) const;

    QString m_strPath;
    QStringList m_sheetNames;
    QList<Cell> m_styles; // format parts by style index
    QStringList m_sharedStrings;
    QMap<QString, Sheet> m_sheets;
};
