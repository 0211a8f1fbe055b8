#pragma once

#include "data/ChoiceTable.h"

#include <QString>
#include <cstdint>
#include <string>

// The columns in which settings and steps are shown.
enum ItemCode {
    ITEM_POLARITY = 2,
    ITEM_VOLTAGE,
    ITEM_FREQUENCY,
    ITEM_PULSE,
    ITEM_BURST_DURA,
    ITEM_BURST_PERIOD,
    ITEM_TEST_HOUR,
    ITEM_TEST_MIN,
    ITEM_TEST_SEC,
    ITEM_OUTPUT_PORT,
    ITEM_OUTPUT_LINES,
    ITEM_INJ,
    ITEM_SYNC,
    ITEM_ANGLE,
    ITEM_RESULT,
    ITEM_COMMENT,
};

// The title of a column; empty for codes outside ITEM_POLARITY..ITEM_COMMENT.
QString GetItemTitle(int nItem);

// The number of the n-th set bit (n from 0, scanning from bit 0 up), or -1
// when fewer than n + 1 bits are set.
int FindSetBit(uint32_t ulBits, int n);

// The names of the set bits of ulBits, in bit order, joined by ", "; bits
// without a name in lineNames add nothing.
QString JoinLineNames(ChoiceTable lineNames, uint32_t ulBits);
void AppendLineNames(std::string& text, ChoiceTable lineNames, uint32_t ulBits);
