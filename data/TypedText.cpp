/*
 * Walks a text one UTF-16 unit at a time, stops at the first unit that IsRefused turns down, and
 * words the complaint from its code and the name NameOf finds for it; FieldProblem makes a
 * sentence of that.
 */
#include "data/TypedText.h"

namespace {

struct NamedCharacter {
    char16_t ch;
    const char* szName;
};

// Serves the messages only: IsRefused decides without this table, so a character refused there and
// not listed here is reported as a plain "control character".
constexpr NamedCharacter kNames[] = {
    {u'\t', "tab"},
    {u'\n', "line feed"},
    {u'\r', "carriage return"},
    {u'\u2028', "line separator"},
    {u'\u2029', "paragraph separator"},
    {u'\u202A', "left-to-right embedding"},
    {u'\u202B', "right-to-left embedding"},
    {u'\u202C', "pop directional formatting"},
    {u'\u202D', "left-to-right override"},
    {u'\u202E', "right-to-left override"},
    {u'\u2066', "left-to-right isolate"},
    {u'\u2067', "right-to-left isolate"},
    {u'\u2068', "first strong isolate"},
    {u'\u2069', "pop directional isolate"},
};

QString NameOf(char16_t ch)
{
    for (const NamedCharacter& named : kNames) {
        if (named.ch == ch)
            return QLatin1String(named.szName);
    }
    return QStringLiteral("control character");
}

// Marks that only steer a direction (U+200E, U+200F, U+061C) stay allowed:
// right-to-left names are written with them.
bool IsRefused(char16_t ch, TypedText::Lines lines)
{
    if (ch == u'\n' && lines == TypedText::LINES_ALLOWED)
        return false;
    // U+007F to U+009F are refused, U+00A0 (the no-break space) is taken. A tab is refused even
    // where line feeds are allowed.
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0))
        return true;
    return ch == 0x2028 || ch == 0x2029 || (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069);
}

} // namespace

QString TypedText::Problem(const QString& strText, Lines lines)
{
    for (const QChar ch : strText) {
        if (IsRefused(ch.unicode(), lines)) {
            // Padded to four digits: a tab (9) becomes 0009, while 202E stays as it is.
            const QString strCode = QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0');
            return QStringLiteral("holds the character U+%1 (%2)").arg(strCode, NameOf(ch.unicode()));
        }
    }
    return {};
}

QString TypedText::FieldProblem(const QString& strField, const QString& strText, Lines lines)
{
    const QString strProblem = Problem(strText, lines);
    return strProblem.isEmpty() ? QString() : strField + u' ' + strProblem + u'.';
}
