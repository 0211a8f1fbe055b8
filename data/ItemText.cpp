/*
 * Turns column codes and line bit masks into display text. JoinLineNames wraps AppendLineNames,
 * which asks FindSetBit for one set bit after another and looks its number up in the table.
 */
#include "data/ItemText.h"

#include "data/NumberText.h"

#include <bit>

QString GetItemTitle(int nItem)
{
    // The order must follow ItemCode, which starts at 2: ITEM_ANGLE, 15, reads entry 13.
    static const char* const kTitles[] = {
        "Polarity",  "Voltage",     "Frequency[kHz]", "Pulse", "Burst duration[ms]", "Burst period[ms]",
        "Test time", "Test time",   "Test time",     "Output port", "Output lines", "INJ",
        "Sync.",     "Angle[deg.]", "Result",        "Comment",
    };
    if (nItem < ITEM_POLARITY || nItem > ITEM_COMMENT)
        return {};
    return QString::fromLatin1(kTitles[nItem - ITEM_POLARITY]);
}

int FindSetBit(uint32_t ulBits, int n)
{
    if (n < 0)
        return -1;
    // With ulBits 0b10110 and n 1, bit 1 is cleared and bit 2 is returned.
    for (int i = 0; i < n && ulBits != 0; ++i)
        ulBits &= ulBits - 1; // clears the lowest set bit
    return ulBits == 0 ? -1 : std::countr_zero(ulBits);
}

QString JoinLineNames(ChoiceTable lineNames, uint32_t ulBits)
{
    std::string text;
    AppendLineNames(text, lineNames, ulBits);
    return TextOf(text);
}

void AppendLineNames(std::string& text, ChoiceTable lineNames, uint32_t ulBits)
{
    // A flag is needed because text may already hold something and the first bits may have no
    // name.
    bool bFirst = true;
    for (int n = 0, nBit; (nBit = FindSetBit(ulBits, n)) >= 0; ++n) {
        const char* szName = ChoiceChars(lineNames, nBit);
        if (szName == nullptr || *szName == '\0')
            continue;
        if (!bFirst)
            text += ", ";
        text += szName;
        bFirst = false;
    }
}
