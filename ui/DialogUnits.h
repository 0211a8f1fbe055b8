#pragma once

#include <QFont>
#include <QRect>

// Turns positions given in dialog units (a quarter of the font's average
// character width across, an eighth of its height down) into pixels, so
// forms keep their designed arrangement at any font size.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont& font);

    int X(int nUnits) const { return nUnits * m_nBaseX / 4; }
    int Y(int nUnits) const { return nUnits * m_nBaseY / 8; }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

private:
    int m_nBaseX;
    int m_nBaseY;
};
