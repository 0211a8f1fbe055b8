/*
 * Writes observations as text and JSON, reads them back, and condenses a step's observations into
 * one suggested judgement. Throughout, a missing duration means that the effect was not over.
 */
#include "records/EutObservation.h"

#include "records/JournalRecords.h"

#include <QStringList>
#include <algorithm>

using namespace JournalRecords;

QString EutObservation::Text() const
{
    // Source and text go in through one arg() call, so a "%3" inside the source is not taken for a
    // place marker.
    QString strShown = QStringLiteral("%1 s  %2: %3")
                           .arg(dAtSeconds, 0, 'f', 1)
                           .arg(strSource, strText.isEmpty() ? QStringLiteral("...") : strText);
    if (durationSeconds)
        strShown += QStringLiteral(" (%1 s)").arg(*durationSeconds, 0, 'f', 1);
    if (bReset)
        strShown += QStringLiteral(", needed reset");
    return strShown;
}

QJsonObject EutObservation::ToJson() const
{
    // Steps count from 0 in memory and from 1 in JSON; FromJson takes the one off again, so a
    // record without a step reads as -1, the default.
    QJsonObject object{{kId, nId}, {kStep, nStep + 1}, {kAt, dAtSeconds}, {kSource, strSource}, {kText, strText}};
    if (durationSeconds)
        object.insert(kDuration, *durationSeconds);
    if (bReset)
        object.insert(kReset, true);
    return object;
}

EutObservation EutObservation::FromJson(const QJsonObject& object)
{
    EutObservation observation;
    observation.nId = object.value(kId).toInt();
    observation.nStep = object.value(kStep).toInt() - 1;
    observation.dAtSeconds = object.value(kAt).toDouble();
    observation.strSource = object.value(kSource).toString();
    observation.strText = object.value(kText).toString();
    if (object.value(kDuration).isDouble())
        observation.durationSeconds = object.value(kDuration).toDouble();
    observation.bReset = object.value(kReset).toBool();
    return observation;
}

SuggestedObservation Suggest(const std::vector<EutObservation>& observations)
{
    using PerformanceCriteria::Observed;
    SuggestedObservation suggested;
    QStringList effects;
    for (const EutObservation& observation : observations) {
        const bool bOver = observation.durationSeconds.has_value();
        const Observed nClass = observation.bReset || !bOver ? Observed::c : Observed::b;
        // The worst class wins, which needs the enumerators to rise from a to c. Effects of 3.0 s
        // and 1.5 s and one not over give c, with 3.0 s as the longest.
        suggested.nObserved = std::max(suggested.nObserved, nClass);
        if (!observation.strText.isEmpty())
            effects << observation.strText;
        if (bOver)
            suggested.longestSeconds = std::max(suggested.longestSeconds.value_or(0), *observation.durationSeconds);
    }
    suggested.strEffect = effects.join(QStringLiteral("; "));
    return suggested;
}
