#pragma once

#include <QStringView>

// Reads a floating-point number from the start of text as the C library's
// strtod does in the "C" locale, for decimal and exponent notation: leading
// blanks and a sign allowed, reading stops at the first character that cannot
// continue the number, no number gives 0. A number too large for a double
// gives plus or minus infinity, one too small gives 0.
double LeadingDouble(QStringView text);
