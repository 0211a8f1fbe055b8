#pragma once

#include "lab/PerformanceCriteria.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

// One thing seen on the EUT during a step, by the operator (one key) or by
// a monitor: when it began, what it was, how long it lasted once it was
// over, and whether the operator had to intervene.
struct EutObservation {
    int nId = 0;          // within the run
    int nStep = -1;       // the step it began in
    double dAtSeconds = 0; // since that step's start
    QString strSource;    // "operator", or the monitor that saw it
    QString strText;
    std::optional<double> durationSeconds; // once it is over
    bool bReset = false;

    bool operator==(const EutObservation&) const = default;

    // "12.3 s  operator: display flickered (3.0 s)", as lists and reports show it.
    QString Text() const;
    QJsonObject ToJson() const;
    static EutObservation FromJson(const QJsonObject& object);

    static inline const QString kByOperator = QStringLiteral("operator");
};

// What a step's observations suggest for its judgement: its class (none
// seen: a; all over by themselves: b; an intervention, or one still going
// at the step's end: c), the effects seen, the longest duration.
struct SuggestedObservation {
    PerformanceCriteria::Observed nObserved = PerformanceCriteria::Observed::a;
    QString strEffect;
    std::optional<double> longestSeconds;
};
SuggestedObservation Suggest(const std::vector<EutObservation>& observations);
