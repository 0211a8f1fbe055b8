/*
 * Reduces an edit's text to digits and one point, then finds the caret that goes with the result.
 */
#include "setup/NumericFilter.h"

#include <algorithm>

QString FilterNumericText(const QString& strText, int nCaret)
{
    const bool bPointTyped = nCaret > 0 && nCaret <= strText.size() && strText[nCaret - 1] == u'.';
    QString strResult;
    bool bPointKept = false;
    for (int i = 0; i < strText.size(); ++i) {
        const QChar ch = strText[i];
        if (ch >= u'0' && ch <= u'9') {
            strResult += ch;
        } else if (ch == u'.') {
            // "1.2.5" with the caret at 4 keeps the point at index 3 and gives "12.5";
            // FilteredCaret then returns 3, still just behind that point.
            const bool bKeep = bPointTyped ? i == nCaret - 1 : !bPointKept;
            if (bKeep)
                strResult += ch;
            bPointKept = bPointKept || bKeep;
        }
    }
    return strResult;
}

int FilteredCaret(const QString& strText, const QString& strFiltered, int nCaret)
{
    const int nPos = strFiltered.left(nCaret) == strText.left(nCaret) ? nCaret : nCaret - 1;
    return std::clamp(nPos, 0, int(strFiltered.size()));
}
