#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Numbers written the way the C library's printf writes them in the "C"
// locale, whatever the user's locale. An exact half rounds to the even digit
// ("%.2f" of 3.125 is "3.12"), where Qt's own formatting rounds it away from
// zero ("3.13"); every number the program shows goes through here.

// "%.*f": nDecimals digits after the point; a negative count means 6, as in printf.
QString FixedText(double dValue, int nDecimals);
void AppendFixed(QByteArray& text, double dValue, int nDecimals);

// "%*.*d": at least nDigits digits, zero-padded, right-aligned in nWidth characters.
QString IntegerText(qint64 nValue, int nDigits = 1, int nWidth = 0);
// "%.*d", added to text: long listings are written without a QString a number.
void AppendInteger(QByteArray& text, qint64 nValue, int nDigits = 1);
