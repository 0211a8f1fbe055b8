#include "data/TypedText.h"
#include "data/ZonedTime.h"

#include <gtest/gtest.h>
#include <time.h>

namespace {

struct TypedCase {
    const char16_t* szText;
    TypedText::Lines lines;
    const char* szProblem; // empty: taken
};

// Names as labs type them are taken in every script; what would split a
// listing or reorder its characters is refused, named.
TEST(TypedTextTest, RefusesControlAndOverrideCharactersNamingThem)
{
    const TypedCase cases[] = {
        {u"Zhāng Wěi 张伟", TypedText::ONE_LINE, ""},
        {u"山田太郎", TypedText::ONE_LINE, ""},
        {u"김민준", TypedText::ONE_LINE, ""},
        {u"Иван Петров", TypedText::ONE_LINE, ""},
        {u"محمد العلي", TypedText::ONE_LINE, ""},
        {u"\u200Fمحمد\u200F", TypedText::ONE_LINE, ""}, // right-to-left marks only steer
        {u"SN\t17", TypedText::ONE_LINE, "holds the character U+0009 (tab)"},
        {u"SN\n17", TypedText::ONE_LINE, "holds the character U+000A (line feed)"},
        {u"first\nsecond", TypedText::LINES_ALLOWED, ""},
        {u"first\r\nsecond", TypedText::LINES_ALLOWED, "holds the character U+000D (carriage return)"},
        {u"evil\u202E(1h)", TypedText::ONE_LINE, "holds the character U+202E (right-to-left override)"},
        {u"a\u2067b\u2069", TypedText::LINES_ALLOWED, "holds the character U+2067 (right-to-left isolate)"},
        {u"a\u2028b", TypedText::LINES_ALLOWED, "holds the character U+2028 (line separator)"},
        {u"bell\u0007", TypedText::ONE_LINE, "holds the character U+0007 (control character)"},
        {u"c1\u0085", TypedText::ONE_LINE, "holds the character U+0085 (control character)"},
    };
    for (const TypedCase& c : cases) {
        const QString strText = QString::fromUtf16(c.szText);
        EXPECT_EQ(TypedText::Problem(strText, c.lines), QString::fromUtf8(c.szProblem)) << strText.toStdString();
    }
    EXPECT_EQ(TypedText::FieldProblem("Serial", "SN\t17"), "Serial holds the character U+0009 (tab).");
    EXPECT_EQ(TypedText::FieldProblem("Serial", "SN 17"), "");
}

// Read back with its offset, the text names the very moment it was made
// from, in winter and in summer time alike.
TEST(ZonedTimeTest, TheTextWithItsOffsetNamesTheSameMoment)
{
    for (const QDateTime& utc : {QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC),
                                 QDateTime(QDate(2026, 7, 15), QTime(23, 30, 5), Qt::UTC)}) {
        const QString strText = ZonedTime::Text(utc);
        ASSERT_TRUE(strText.contains(" UTC")) << strText.toStdString();
        const QString strIso = strText.left(19).replace(u' ', u'T') + strText.mid(23);
        EXPECT_EQ(QDateTime::fromString(strIso, Qt::ISODate).toUTC(), utc) << strText.toStdString();
    }
    EXPECT_EQ(ZonedTime::Text(QDateTime()), "");
}

// A zone west of UTC by a part of an hour, as Newfoundland's.
TEST(ZonedTimeTest, AnOffsetWestOfUtcByAPartOfAnHourIsWrittenWhole)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "<-0330>3:30");
    tzset();
    EXPECT_EQ(ZonedTime::Text(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC)), "2026-01-15 08:30:00 UTC-03:30");
    qputenv("TZ", zone);
    tzset();
}

} // namespace
