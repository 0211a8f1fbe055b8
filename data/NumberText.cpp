#include "data/NumberText.h"

#include <charconv>
#include <limits>
#include <string>

// std::to_chars gives what printf gives in the "C" locale, without depending
// on the process locale, which Qt sets from the environment.
QString FixedText(double dValue, int nDecimals)
{
    if (nDecimals < 0)
        nDecimals = 6;
    // A sign, every digit of the largest double, the point and the decimals.
    std::string buffer(size_t(std::numeric_limits<double>::max_exponent10) + 4 + size_t(nDecimals), '\0');
    const std::to_chars_result result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), dValue, std::chars_format::fixed, nDecimals);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString IntegerText(qint64 nValue, int nDigits, int nWidth)
{
    const quint64 ulMagnitude = nValue < 0 ? 0 - quint64(nValue) : quint64(nValue);
    QString strText = QString::number(ulMagnitude).rightJustified(nDigits, u'0');
    if (nValue < 0)
        strText.prepend(u'-');
    return strText.rightJustified(nWidth, u' ');
}
