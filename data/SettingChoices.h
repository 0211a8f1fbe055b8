#pragma once

#include "data/ChoiceTable.h"

// The choice tables of a test setting, in the order the edit pages offer
// them, and the names of the injection lines.

inline constexpr ChoiceItem kIecLevelChoices[] = {
    {"LEVEL 1", 0}, {"LEVEL 2", 1}, {"LEVEL 3", 2}, {"LEVEL 4", 3}, {"LEVEL X", 4},
};

// Values map to the polarity bit set as 0 <-> 1, 1 <-> 2, 2 <-> 3; a step's
// polarity is the bit number itself (0 "+", 1 "-").
inline constexpr ChoiceItem kPolarityChoices[] = {
    {"+", 0},
    {"-", 1},
    {"+/-", 2},
};

inline constexpr ChoiceItem kOutputPortChoices[] = {
    {"CDN", 0},
    {"PULSE OUT", 1},
};

// Three phase is offered only by the machine type that has it; steps are
// rendered with the full table whatever the machine type.
inline constexpr ChoiceItem kCdnDetailChoicesThreePhase[] = {
    {"SINGLE PHASE", 0},
    {"THREE  PHASE", 1},
};

inline constexpr ChoiceItem kCdnDetailChoices[] = {
    {"SINGLE PHASE", 0},
};

inline constexpr ChoiceItem kPulseDetailChoices[] = {
    {"PULSE OUT", 0},
};

inline constexpr ChoiceItem kSyncChoices[] = {
    {"ASYNC", 0},
    {"SYNC", 1},
};

inline constexpr ChoiceItem kValueTypeChoices[] = {
    {"Fix", 0},
    {"Sweep", 1},
    {"Variable", 2},
};

inline constexpr ChoiceItem kSweepLabelChoices[] = {
    {"START:", 0},
    {"END  :", 1},
    {"STEP :", 2},
};

// Injection line names by bit number. "N " keeps its trailing blank.
inline constexpr ChoiceItem kSinglePhaseLines[] = {
    {"L1", 0},
    {"N ", 1},
    {"PE", 2},
};

inline constexpr ChoiceItem kThreePhaseLines[] = {
    {"L1", 0}, {"L2", 1}, {"L3", 2}, {"N ", 3}, {"PE", 4},
};

inline constexpr ChoiceItem kPulseOutLines[] = {
    {"HOT - COM", 0},
};

// The line names of the coupling network in configuration nDetail.
inline ChoiceTable CdnLineNames(int nDetail)
{
    return nDetail == 0 ? ChoiceTable(kSinglePhaseLines) : ChoiceTable(kThreePhaseLines);
}
