#include "data/LeadingDouble.h"

#include <charconv>
#include <limits>
#include <string>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The leading number of a text in the form from_chars takes, with the decimal
// order of its first significant digit, which tells overflow from underflow
// when from_chars finds the number out of range.
struct ScannedNumber {
    std::string strChars;
    long long nOrder = 0;
    bool bDigits = false;
};

// Mantissa: digits with at most one point.
qsizetype ScanMantissa(QStringView text, qsizetype i, ScannedNumber& number)
{
    bool bPoint = false;
    bool bSignificant = false;
    long long nIntegerDigits = 0;   // counted from the first significant one
    long long nZerosAfterPoint = 0; // before the first significant digit
    for (; i < text.size() && (IsDigit(text[i]) || (text[i] == u'.' && !bPoint)); ++i) {
        const char c = char(text[i].unicode());
        number.strChars += c;
        if (c == '.') {
            bPoint = true;
            continue;
        }
        number.bDigits = true;
        bSignificant = bSignificant || c != '0';
        if (!bPoint && bSignificant)
            ++nIntegerDigits;
        else if (bPoint && !bSignificant)
            ++nZerosAfterPoint;
    }
    number.nOrder = nIntegerDigits > 0 ? nIntegerDigits - 1 : -(nZerosAfterPoint + 1);
    return i;
}

// Exponent: e or E, an optional sign and at least one digit; otherwise the
// e is not part of the number.
void ScanExponent(QStringView text, qsizetype i, ScannedNumber& number)
{
    if (i >= text.size() || (text[i] != u'e' && text[i] != u'E'))
        return;
    qsizetype j = i + 1;
    const bool bNegative = j < text.size() && text[j] == u'-';
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
        ++j;
    if (j >= text.size() || !IsDigit(text[j]))
        return;
    number.strChars.append(bNegative ? "e-" : "e");
    long long nExponent = 0;
    for (; j < text.size() && IsDigit(text[j]); ++j) {
        number.strChars += char(text[j].unicode());
        nExponent = std::min(nExponent * 10 + (text[j].unicode() - u'0'), 1'000'000'000LL);
    }
    number.nOrder += bNegative ? -nExponent : nExponent;
}

} // namespace

double LeadingDouble(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        bNegative = text[i++] == u'-';
    ScannedNumber number;
    i = ScanMantissa(text, i, number);
    if (!number.bDigits)
        return 0;
    ScanExponent(text, i, number);
    double dValue = 0;
    const char* pBegin = number.strChars.data();
    if (std::from_chars(pBegin, pBegin + number.strChars.size(), dValue).ec == std::errc::result_out_of_range)
        dValue = number.nOrder > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return bNegative ? -dValue : dValue;
}
