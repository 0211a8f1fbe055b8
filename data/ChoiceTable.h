#pragma once

#include <QString>
#include <span>

// A list of (text, value) pairs, in the order the combo boxes offer them.
struct ChoiceItem {
    const char* text;
    int value;
};

using ChoiceTable = std::span<const ChoiceItem>;

// The text of the pair holding value; null when no pair holds it.
inline const char* ChoiceChars(ChoiceTable table, int value)
{
    for (const ChoiceItem& item : table) {
        if (item.value == value)
            return item.text;
    }
    return nullptr;
}

// The same as a QString; empty when no pair holds it.
inline QString ChoiceText(ChoiceTable table, int value)
{
    const char* szText = ChoiceChars(table, value);
    return szText != nullptr ? QString::fromLatin1(szText) : QString();
}

// The value of the pair holding text; 0 when no pair holds it.
inline int ChoiceValue(ChoiceTable table, const QString& text)
{
    for (const ChoiceItem& item : table) {
        if (text == QLatin1String(item.text))
            return item.value;
    }
    return 0;
}
