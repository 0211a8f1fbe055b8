/*
 * Hands out vertical bands on A4 pages and starts a new page when one does not fit. Take and
 * KeepRoomFor share the position m_dY, which BeginPage resets. Without a painter the same steps
 * run and only the page number advances, so a counting pass breaks pages where the painted one
 * does, given the same bands and device resolution.
 */
#include "report/PdfPageFlow.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace {

// A4 portrait, in millimetres.
constexpr double kPageWidth = 210;
constexpr double kMargin = 15;
constexpr double kHeadBaseline = 12;
constexpr double kContentTop = 20;
constexpr double kContentBottom = 280;
constexpr double kFootBaseline = 288;

} // namespace

PdfPageFlow::PdfPageFlow(QPagedPaintDevice& device, QPainter* pPainter, const QFont& font, Frame frame, int nPages)
    : m_device(device), m_pPainter(pPainter), m_font(font), m_frame(std::move(frame)), m_nPages(nPages)
{
    BeginPage();
}

double PdfPageFlow::Mm(double dMm) const
{
    // An inch is 25.4 mm, so at 300 dpi the 15 mm margin is about 177 units.
    return dMm * m_device.logicalDpiX() / 25.4;
}

double PdfPageFlow::Left() const
{
    return Mm(kMargin);
}

double PdfPageFlow::Width() const
{
    return Mm(kPageWidth - 2 * kMargin);
}

double PdfPageFlow::PageHeight() const
{
    return Mm(kContentBottom - kContentTop);
}

double PdfPageFlow::Take(double dHeight)
{
    // Must come before m_dY is read: it may turn the page, and the page start callback may itself
    // take bands, such as titles, which this band then follows.
    KeepRoomFor(dHeight);
    const double dTop = m_dY;
    m_dY += std::min(dHeight, PageHeight());
    return dTop;
}

void PdfPageFlow::KeepRoomFor(double dHeight)
{
    // The second condition stops a band higher than the 260 mm content area from leaving an empty
    // page behind when already at the top.
    if (m_dY + dHeight > Mm(kContentBottom) && m_dY > Mm(kContentTop)) {
        if (m_pPainter)
            m_device.newPage();
        BeginPage();
        if (m_pageStart)
            m_pageStart();
    }
}

void PdfPageFlow::SetPageStart(std::function<void()> start)
{
    m_pageStart = std::move(start);
}

void PdfPageFlow::BeginPage()
{
    // The constructor also comes here, so the first page counts as 1 without a newPage call.
    ++m_nPage;
    m_dY = Mm(kContentTop);
    if (m_pPainter)
        PaintFrame();
}

void PdfPageFlow::PaintFrame() const
{
    QPainter& painter = *m_pPainter;
    painter.save();
    painter.setFont(m_font);
    const double dRight = Mm(kPageWidth - kMargin);
    const QRectF head(Left(), 0, Width(), Mm(kHeadBaseline));
    painter.drawText(head, Qt::AlignLeft | Qt::AlignBottom, "Report " + m_frame.strNumber);
    if (m_frame.bDraft)
        painter.drawText(head, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("DRAFT — not approved"));
    painter.drawLine(QPointF(Left(), Mm(kHeadBaseline + 1.5)), QPointF(dRight, Mm(kHeadBaseline + 1.5)));
    const QRectF foot(Left(), Mm(kFootBaseline - 6), Width(), Mm(6));
    painter.drawLine(QPointF(Left(), foot.top()), QPointF(dRight, foot.top()));
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, m_frame.strProgram);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, QString("Page %1 of %2").arg(m_nPage).arg(m_nPages));
    painter.restore();
}
