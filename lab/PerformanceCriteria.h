#pragma once

#include "data/ChoiceTable.h"

#include <QString>
#include <optional>

// What the product standard demands of the equipment under test during a
// burst test, and what was observed of it; and the rule that turns the two
// into a step's judgement.
namespace PerformanceCriteria {

// The required criterion of a run; None: the lab judges by hand.
enum class Criterion { None, A, B, C };
// The observed class of a step; None: nothing was observed yet.
enum class Observed { None, a, b, c, d };

// The choices of the dialogs, each holding the value of its enum.
inline constexpr ChoiceItem kCriterionChoices[] = {{"none", 0}, {"A", 1}, {"B", 2}, {"C", 3}};
inline constexpr ChoiceItem kObservedChoices[] = {
    {"none", 0},
    {"a - normal performance within limits", 1},
    {"b - temporary loss or degradation, recovered by itself", 2},
    {"c - loss or degradation that needed intervention or a reset", 3},
    {"d - loss of function not recoverable", 4},
};

// "PASS" (RESULT_PASS) when the observed class is at or better than the
// criterion, "FAIL" otherwise; "------" (RESULT_NONE) while nothing is
// observed or no criterion is set. d never passes.
int Decide(Criterion nCriterion, Observed nObserved);

// "A", "B", "C", or "none"; parsing takes exactly these, none for anything else.
QString Text(Criterion nCriterion);
std::optional<Criterion> CriterionFromText(const QString& strText);
// "a" to "d", or "" for none.
QString Text(Observed nObserved);
std::optional<Observed> ObservedFromText(const QString& strText);

// What each letter means, as the dialogs and the report explain it.
QString Meaning(Criterion nCriterion);
QString Meaning(Observed nObserved);
// The rule in words: "PASS when the observed class is at or better than criterion B".
QString RuleText(Criterion nCriterion);

} // namespace PerformanceCriteria
