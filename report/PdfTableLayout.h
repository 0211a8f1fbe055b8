#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <span>
#include <vector>

class QPaintDevice;
class QPainter;

// Columns across the page, each a share of its width: how high a row of
// texts is when each text wraps in its column, and painting it. Most cells
// hold a short text on one line, found without measuring, so that a table
// of hundreds of thousands of rows is laid out quickly.
class PdfTableLayout
{
public:
    PdfTableLayout(const QFont& font, QPaintDevice& device, double dLeft, double dWidth, std::span<const double> shares);

    // Shares that make each column as wide as the longest word of its title
    // and, unless it has a weight (free texts, which wrap), the longest of its
    // sample texts (rows of samples one after the other); what is left of
    // dWidth is shared out by the weights.
    static std::vector<double> FittedShares(const QFont& titleFont, const QFont& font, QPaintDevice& device,
                                            double dWidth, std::span<const QString> titles,
                                            std::span<const QString> samples, std::span<const double> weights);

    double RowHeight(std::span<const QString> cells) const;
    // With a thin rule below the row when bRule.
    void PaintRow(QPainter& painter, double dTop, double dHeight, std::span<const QString> cells, bool bRule) const;

private:
    struct Column {
        double dLeft;
        double dWidth;
    };

    const QFont& FontFor(const QString& strText) const;
    bool FitsOneLine(const QString& strText, double dWidth) const;
    int Lines(const QString& strText, double dWidth) const;
    double TextWidth(const Column& column) const;

    QFont m_font;
    QFont m_shapedFont; // for text whose letters join
    QPaintDevice& m_device;
    QFontMetricsF m_metrics;
    double m_dPad;
    double m_dWidest; // of a character in the font, for the guess without measuring
    std::vector<Column> m_columns;
};
