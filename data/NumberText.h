#pragma once

#include <QString>
#include <QtGlobal>
#include <string>

// Numbers written the way the C library's printf writes them in the "C"
// locale, whatever the user's locale. An exact half rounds to the even digit
// ("%.2f" of 3.125 is "3.12"), where Qt's own formatting rounds it away from
// zero ("3.13"); every number the program shows goes through here.

// The text of an Append form as a QString: null when it is empty, as the
// QString forms have always given it.
inline QString TextOf(const std::string& text)
{
    return text.empty() ? QString() : QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// "%.*f": nDecimals digits after the point; a negative count means 6, as in printf.
QString FixedText(double dValue, int nDecimals);
void AppendFixed(std::string& text, double dValue, int nDecimals);
// The same of nThousandths / 1000.0 with 1 or 2 decimals, in integers where
// the value is not a half, where the double's own rounding decides.
void AppendThousandths(std::string& text, qint32 nThousandths, int nDecimals);

// "%*.*d": at least nDigits digits, zero-padded, right-aligned in nWidth characters.
QString IntegerText(qint64 nValue, int nDigits = 1, int nWidth = 0);
// "%.*d", added to text: long listings are written without a QString a number.
void AppendInteger(std::string& text, qint64 nValue, int nDigits = 1);
