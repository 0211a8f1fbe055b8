// Numbers as printf writes them in the "C" locale.
#include "data/NumberText.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>

namespace {

TEST(NumberText, FixedRoundsExactHalvesToEven)
{
    const struct {
        double dValue;
        int nDecimals;
        const char* text;
    } cases[] = {
        {3.125, 2, "3.12"}, {3.375, 2, "3.38"}, {1.25, 1, "1.2"}, {0.125, 2, "0.12"}, {2.5, 0, "2"},
        {3.5, 0, "4"},      {-3.125, 2, "-3.12"}, {15.0, 2, "15.00"}, {1.0, -1, "1.000000"}, {2e9, 1, "2000000000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedText(c.dValue, c.nDecimals), c.text) << c.dValue << " " << c.nDecimals;
}

TEST(NumberText, IntegersPaddedAsPrintfDoes)
{
    EXPECT_EQ(IntegerText(7, 1, 3), "  7");    // "%3d"
    EXPECT_EQ(IntegerText(1234, 1, 3), "1234"); // wider than the field
    EXPECT_EQ(IntegerText(5, 2), "05");         // "%.2d"
    EXPECT_EQ(IntegerText(-5, 2), "-05");
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(INT64_MIN), "-9223372036854775808");
}

// Thousandths in integers write what printf writes of the double, the exact
// halves and the extremes included.
TEST(NumberText, ThousandthsAsTheDoubleIsWritten)
{
    for (const int nDecimals : {1, 2}) {
        for (qint32 n = -2000; n <= 120000; ++n) {
            std::string text;
            AppendThousandths(text, n, nDecimals);
            ASSERT_EQ(TextOf(text), FixedText(n / 1000.0, nDecimals)) << n << " " << nDecimals;
        }
        for (const qint32 n : {INT32_MAX, INT32_MAX - 5, INT32_MIN}) {
            std::string text = "x";
            AppendThousandths(text, n, nDecimals);
            EXPECT_EQ(TextOf(text), "x" + FixedText(n / 1000.0, nDecimals)) << n;
        }
    }
}

// The process locale, which Qt takes from the environment, does not change the point.
TEST(NumberText, DecimalPointWhateverTheLocale)
{
    const char* pszLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!pszLocale)
        pszLocale = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    if (!pszLocale)
        GTEST_SKIP() << "no locale with a decimal comma here";
    const QString strText = FixedText(3.125, 2);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(strText, "3.12");
}

} // namespace
