/*
 * Formats numbers as text through std::to_chars. The Append functions add to the end of the
 * caller's string, and FixedText and IntegerText wrap them for single values. AppendThousandths
 * works in integers where it can and hands the rest to AppendFixed.
 */
#include "data/NumberText.h"

#include <charconv>
#include <limits>

// std::to_chars gives what printf gives in the "C" locale, without depending
// on the process locale, which Qt sets from the environment.
QString FixedText(double dValue, int nDecimals)
{
    std::string text;
    AppendFixed(text, dValue, nDecimals);
    return TextOf(text);
}

void AppendFixed(std::string& text, double dValue, int nDecimals)
{
    if (nDecimals < 0)
        nDecimals = 6;
    // A sign, every digit of the largest double, the point and the decimals.
    const size_t nSize = text.size();
    text.resize(nSize + size_t(std::numeric_limits<double>::max_exponent10) + 4 + size_t(nDecimals));
    const char* pEnd =
        std::to_chars(text.data() + nSize, text.data() + text.size(), dValue, std::chars_format::fixed, nDecimals).ptr;
    // Cuts the string back to where to_chars stopped.
    text.resize(size_t(pEnd - text.data()));
}

void AppendThousandths(std::string& text, qint32 nThousandths, int nDecimals)
{
    const int nDropped = nDecimals == 1 ? 100 : 10;
    // Negative values, other decimal counts and halves go through the double: 1250 with 1 decimal
    // gives 1.2, since 1.25 rounds to even.
    if (nThousandths < 0 || (nDecimals != 1 && nDecimals != 2) || nThousandths % nDropped == nDropped / 2) {
        AppendFixed(text, nThousandths / 1000.0, nDecimals);
        return;
    }
    // 1260 with 1 decimal gives (1260 + 50) / 100 = 13, written as 1.3.
    const qint64 nRounded = (qint64(nThousandths) + nDropped / 2) / nDropped;
    const int nScale = nDecimals == 1 ? 10 : 100;
    AppendInteger(text, nRounded / nScale);
    text += '.';
    AppendInteger(text, nRounded % nScale, nDecimals);
}

void AppendInteger(std::string& text, qint64 nValue, int nDigits)
{
    char szDigits[24];
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 ulMagnitude = nValue < 0 ? 0 - quint64(nValue) : quint64(nValue);
    const char* pEnd = std::to_chars(szDigits, szDigits + sizeof szDigits, ulMagnitude).ptr;
    if (nValue < 0)
        text += '-';
    // The sign does not count as a digit: -5 with nDigits 3 gives -005.
    if (const qsizetype nZeros = nDigits - (pEnd - szDigits); nZeros > 0)
        text.append(size_t(nZeros), '0');
    text.append(szDigits, size_t(pEnd - szDigits));
}

QString IntegerText(qint64 nValue, int nDigits, int nWidth)
{
    std::string text;
    AppendInteger(text, nValue, nDigits);
    return TextOf(text).rightJustified(nWidth, u' ');
}
