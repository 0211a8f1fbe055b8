#pragma once

#include <QFont>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// The pages of the report document, filled from top to bottom in bands. Every
// page has the report number (and the draft mark) at its head, the program
// and "Page x of y" at its foot. The document is laid out twice: once without
// a painter, only to count the pages, then painted knowing the count.
class PdfPageFlow
{
public:
    struct Frame {
        QString strNumber;
        QString strProgram;
        bool bDraft = false;
    };

    // pPainter null: nothing is painted. nPages: the count of the first
    // layout, shown in every foot.
    PdfPageFlow(QPagedPaintDevice& device, QPainter* pPainter, const QFont& font, Frame frame, int nPages);

    QPainter* Painter() const { return m_pPainter; }
    QPagedPaintDevice& Device() const { return m_device; }
    int Pages() const { return m_nPage; }
    // Millimetres in the units of the device.
    double Mm(double dMm) const;
    double Left() const;
    double Width() const;

    // The top of a band dHeight high: on this page where it fits, else at the
    // top of the next. A band higher than a page gets a page of its own and is cut there.
    double Take(double dHeight);
    // Goes on to the next page unless dHeight fits on this one, so that a
    // table's titles never stand at a page's foot without a row below them.
    void KeepRoomFor(double dHeight);
    // Called at the top of every later page, e.g. for a table's titles; empty to stop.
    void SetPageStart(std::function<void()> start);
    // How high a band may be: a page below its head.
    double PageHeight() const;

private:
    void BeginPage();
    void PaintFrame() const;

    QPagedPaintDevice& m_device;
    QPainter* m_pPainter;
    QFont m_font;
    Frame m_frame;
    int m_nPages;
    int m_nPage = 0;
    double m_dY = 0;
    std::function<void()> m_pageStart;
};
