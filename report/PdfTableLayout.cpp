/*
 * Splits a page width into columns and measures and paints rows of wrapped text in them. The
 * constructor turns shares, such as those from FittedShares, into column positions. RowHeight then
 * gives the height a row needs, and the caller passes a height and a top to PaintRow. Measuring
 * and painting go through the same FitsOneLine, FontFor, TextWidth and LaidOut, so a change to one
 * of these must keep both in step, or painted text no longer matches the height reserved for it.
 */
#include "report/PdfTableLayout.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <numeric>

namespace {

// Texts wrap at a word where they can and anywhere when a word is too long;
// line breaks in a text are kept.
QTextLayout& LaidOut(QTextLayout& layout, double dWidth)
{
    // Stacks the lines from y = 0 by their own heights and returns the layout it was given, so the
    // caller's object must outlive the use of the result.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double dY = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(dWidth);
        line.setPosition(QPointF(0, dY));
        dY += line.height();
    }
    layout.endLayout();
    return layout;
}

QString WithLineSeparators(QString strText)
{
    // QTextLayout takes its text as one paragraph and breaks at LineSeparator, not at '\n'. The
    // parameter is a copy, so the caller's cell keeps its text.
    return strText.replace(u'\n', QChar::LineSeparator);
}

// Space on either side of a cell's text.
double Padding(const QPaintDevice& device)
{
    // 0.6 mm in device dots, at 25.4 mm to the inch: about 28.3 dots at 1200 dpi.
    return device.logicalDpiX() * 0.6 / 25.4;
}

} // namespace

namespace {

QFont Shaped(QFont font)
{
    // Replaces the whole strategy, so a PreferNoShaping flag in the given font is dropped from
    // this copy.
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

} // namespace

PdfTableLayout::PdfTableLayout(const QFont& font, QPaintDevice& device, double dLeft, double dWidth,
                               std::span<const double> shares)
    : m_font(font), m_shapedFont(Shaped(font)), m_device(device), m_metrics(font, &device), m_dPad(Padding(device))
{
    m_dWidest = 0;
    for (const char16_t c : u"WM@%m—")
        m_dWidest = std::max(m_dWidest, m_metrics.horizontalAdvance(QChar(c)));
    const double dTotal = std::accumulate(shares.begin(), shares.end(), 0.0);
    double dX = dLeft;
    for (const double dShare : shares) {
        // Shares count relative to their sum, which must be above zero: 1, 1, 2 over a width of
        // 400 give columns of 100, 100 and 200.
        const double dColumn = dWidth * dShare / dTotal;
        m_columns.push_back({dX, dColumn});
        dX += dColumn;
    }
}

std::vector<double> PdfTableLayout::FittedShares(const QFont& titleFont, const QFont& font, QPaintDevice& device,
                                                 double dWidth, std::span<const QString> titles,
                                                 std::span<const QString> samples, std::span<const double> weights)
{
    // The result is in device units, yet serves as shares: if the widths add up to more than
    // dWidth, the constructor scales them down in proportion.
    const QFontMetricsF titleMetrics(titleFont, &device);
    const QFontMetricsF metrics(font, &device);
    std::vector<double> widths(titles.size(), 0.0);
    for (size_t n = 0; n < titles.size(); ++n) {
        // A title may wrap between words, so its longest word sets the least width.
        for (const QString& strWord : titles[n].split(u' '))
            widths[n] = std::max(widths[n], titleMetrics.horizontalAdvance(strWord));
    }
    for (size_t n = 0; n < samples.size(); ++n) {
        // Samples run row by row: with 4 columns, sample 6 belongs to column 2. Samples therefore
        // need at least one title.
        const size_t nColumn = n % widths.size();
        if (nColumn >= weights.size() || weights[nColumn] == 0)
            widths[nColumn] = std::max(widths[nColumn], metrics.horizontalAdvance(samples[n]));
    }
    for (double& dColumn : widths)
        dColumn += 2 * Padding(device) + 1; // rounding in the metrics must not wrap a text that was measured to fit
    const double dSpare = dWidth - std::accumulate(widths.begin(), widths.end(), 0.0);
    const double dWeights = std::accumulate(weights.begin(), weights.end(), 0.0);
    // With dWidth 500, widths 100, 120, 80 and weights 0, 1, 3, the spare 200 makes them 100, 170,
    // 230.
    if (dSpare > 0 && dWeights > 0) {
        for (size_t n = 0; n < widths.size() && n < weights.size(); ++n)
            widths[n] += dSpare * weights[n] / dWeights;
    }
    return widths;
}

double PdfTableLayout::TextWidth(const Column& column) const
{
    return column.dWidth - 2 * m_dPad;
}

// Letters that join (Arabic and the scripts written like it, the Indic
// scripts) are unreadable unshaped; every other text goes without shaping,
// which is quicker and reads back from the document as it was written.
const QFont& PdfTableLayout::FontFor(const QString& strText) const
{
    // One joining letter puts the whole text in the shaped font. The result refers to one of two
    // members, which lets PaintRow compare fonts by address.
    const bool bJoins = std::any_of(strText.cbegin(), strText.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return (c >= 0x0600 && c <= 0x0DFF) || (c >= 0xFB50 && c <= 0xFEFC);
    });
    return bJoins ? m_shapedFont : m_font;
}

bool PdfTableLayout::FitsOneLine(const QString& strText, double dWidth) const
{
    if (strText.contains(u'\n'))
        return false;
    // The cheap product comes first: with a widest character of 10 and a width of 100, 8
    // characters pass at 80, while 12 give 120 and have to be measured.
    return strText.size() * m_dWidest <= dWidth || m_metrics.horizontalAdvance(strText) <= dWidth;
}

int PdfTableLayout::Lines(const QString& strText, double dWidth) const
{
    if (FitsOneLine(strText, dWidth))
        return 1;
    QTextLayout layout(WithLineSeparators(strText), FontFor(strText), &m_device);
    return std::max(1, LaidOut(layout, dWidth).lineCount());
}

double PdfTableLayout::RowHeight(std::span<const QString> cells) const
{
    // The cell with the most lines sets the height, and cells beyond the last column are ignored.
    // Three lines at a spacing of 12 with a padding of 4 give 40.
    int nLines = 1;
    for (size_t n = 0; n < cells.size() && n < m_columns.size(); ++n)
        nLines = std::max(nLines, Lines(cells[n], TextWidth(m_columns[n])));
    return nLines * m_metrics.lineSpacing() + m_dPad;
}

void PdfTableLayout::PaintRow(QPainter& painter, double dTop, double dHeight, std::span<const QString> cells,
                              bool bRule) const
{
    // Half of the padding that RowHeight adds goes above the text, the rest stays below.
    const double dTextTop = dTop + m_dPad / 2;
    // Setting the painter's font costs as much as drawing a short text: only when it changes.
    const QFont* pFont = nullptr;
    for (size_t n = 0; n < cells.size() && n < m_columns.size(); ++n) {
        const QString& strText = cells[n];
        if (strText.isEmpty())
            continue;
        if (const QFont& font = FontFor(strText); &font != pFont) {
            painter.setFont(font);
            pFont = &font;
        }
        const Column& column = m_columns[n];
        const double dX = column.dLeft + m_dPad;
        if (FitsOneLine(strText, TextWidth(column))) {
            // drawText at a point expects the baseline, hence the ascent; a QTextLayout is drawn
            // from its top left corner.
            painter.drawText(QPointF(dX, dTextTop + m_metrics.ascent()), strText);
            continue;
        }
        QTextLayout layout(WithLineSeparators(strText), FontFor(strText), &m_device);
        // Saved after the font is set, so restore lifts the clip and pFont still names the
        // painter's font. The clip keeps wrapped text inside the cell when dHeight is less than it
        // needs.
        painter.save();
        painter.setClipRect(QRectF(column.dLeft, dTop, column.dWidth, dHeight));
        LaidOut(layout, TextWidth(column)).draw(&painter, QPointF(dX, dTextTop));
        painter.restore();
    }
    if (bRule) {
        // Needs at least one column, as front and back of an empty vector are undefined.
        const Column& last = m_columns.back();
        painter.drawLine(QPointF(m_columns.front().dLeft, dTop + dHeight),
                         QPointF(last.dLeft + last.dWidth, dTop + dHeight));
    }
}
