/*
 * Judges a burst test step by comparing the positions of two ordered enums, and turns both enums
 * into short texts and back. One table per enum serves both directions, so what Text writes, the
 * matching parser reads. Meaning and RuleText give the longer sentences for people, which have no
 * parser.
 */
#include "lab/PerformanceCriteria.h"

#include "data/CExecData.h"

namespace PerformanceCriteria {

namespace {

// The index is the enum's value, so the order must follow the declarations in the header; a new
// letter needs its text at the same position.
constexpr const char* kCriterionTexts[] = {"none", "A", "B", "C"};
constexpr const char* kObservedTexts[] = {"", "a", "b", "c", "d"};

} // namespace

int Decide(Criterion nCriterion, Observed nObserved)
{
    // None is 0 in both enums and must be caught first: an unobserved step (0) against A (1) would
    // otherwise compare as a pass.
    if (nCriterion == Criterion::None || nObserved == Observed::None)
        return RESULT_NONE;
    // a is at or better than every criterion, b than B and C, c than C; d than none.
    return int(nObserved) <= int(nCriterion) ? RESULT_PASS : RESULT_FAIL;
}

QString Text(Criterion nCriterion)
{
    return QLatin1String(kCriterionTexts[int(nCriterion)]);
}

// The match is exact and case-sensitive: "B" gives B, while "b" or an empty text gives nullopt,
// not None.
std::optional<Criterion> CriterionFromText(const QString& strText)
{
    for (int i = 0; i < int(std::size(kCriterionTexts)); ++i) {
        if (strText == QLatin1String(kCriterionTexts[i]))
            return Criterion(i);
    }
    return std::nullopt;
}

QString Text(Observed nObserved)
{
    return QLatin1String(kObservedTexts[int(nObserved)]);
}

std::optional<Observed> ObservedFromText(const QString& strText)
{
    // The first entry is the empty text, so an empty string parses as None; nullopt means a text
    // outside the table.
    for (int i = 0; i < int(std::size(kObservedTexts)); ++i) {
        if (strText == QLatin1String(kObservedTexts[i]))
            return Observed(i);
    }
    return std::nullopt;
}

QString Meaning(Criterion nCriterion)
{
    switch (nCriterion) {
    case Criterion::None:
        return QStringLiteral("no criterion: the steps are judged by hand");
    case Criterion::A:
        return QStringLiteral("normal performance within the limits the manufacturer or customer set, during and "
                              "after the test");
    case Criterion::B:
        return QStringLiteral("temporary loss of function or degradation of performance that ceases after the "
                              "disturbance; the EUT recovers by itself, without operator intervention");
    case Criterion::C:
        return QStringLiteral("temporary loss of function or degradation of performance that needs operator "
                              "intervention or a system reset to recover");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString Meaning(Observed nObserved)
{
    switch (nObserved) {
    case Observed::None:
        return QStringLiteral("nothing observed yet");
    case Observed::a:
        return QStringLiteral("normal performance within limits");
    case Observed::b:
        return QStringLiteral("temporary loss or degradation, recovered by itself");
    case Observed::c:
        return QStringLiteral("temporary loss or degradation that needed operator intervention or a reset");
    case Observed::d:
        return QStringLiteral("loss of function not recoverable (damage of equipment or software, loss of data)");
    }
    return {};
}

QString RuleText(Criterion nCriterion)
{
    if (nCriterion == Criterion::None)
        return QStringLiteral("No required criterion: PASS and FAIL are the operator's");
    return QStringLiteral("PASS when the observed class is at or better than criterion %1").arg(Text(nCriterion));
}

} // namespace PerformanceCriteria
