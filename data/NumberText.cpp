#include "data/NumberText.h"

#include <charconv>
#include <limits>

// std::to_chars gives what printf gives in the "C" locale, without depending
// on the process locale, which Qt sets from the environment.
QString FixedText(double dValue, int nDecimals)
{
    QByteArray text;
    AppendFixed(text, dValue, nDecimals);
    return QString::fromLatin1(text);
}

void AppendFixed(QByteArray& text, double dValue, int nDecimals)
{
    if (nDecimals < 0)
        nDecimals = 6;
    // A sign, every digit of the largest double, the point and the decimals.
    const qsizetype nRoom = std::numeric_limits<double>::max_exponent10 + 4 + nDecimals;
    const qsizetype nSize = text.size();
    text.resize(nSize + nRoom);
    const std::to_chars_result result =
        std::to_chars(text.data() + nSize, text.data() + nSize + nRoom, dValue, std::chars_format::fixed, nDecimals);
    text.truncate(result.ptr - text.constData());
}

void AppendInteger(QByteArray& text, qint64 nValue, int nDigits)
{
    char szDigits[24];
    const std::to_chars_result result = std::to_chars(szDigits, szDigits + sizeof szDigits, nValue);
    const bool bNegative = nValue < 0;
    if (bNegative)
        text.append('-');
    const qsizetype nMagnitude = result.ptr - szDigits - (bNegative ? 1 : 0);
    if (nMagnitude < nDigits)
        text.append(nDigits - nMagnitude, '0');
    text.append(szDigits + (bNegative ? 1 : 0), nMagnitude);
}

QString IntegerText(qint64 nValue, int nDigits, int nWidth)
{
    QByteArray text;
    AppendInteger(text, nValue, nDigits);
    return QString::fromLatin1(text).rightJustified(nWidth, u' ');
}
