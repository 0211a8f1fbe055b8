/*
 * Turns the notes of a step into fields of its journal entry and back. WriteTo leaves out optional
 * values that are empty, and ReadFrom gives a missing field its default, so the two must change
 * together.
 */
#include "records/StepNotes.h"

#include "records/JournalRecords.h"

#include <QJsonArray>

using namespace JournalRecords;

void StepNotes::WriteTo(QJsonObject& entry) const
{
    entry.insert(kExposure, nExposureMs);
    entry.insert(kErrors, QJsonArray::fromStringList(errors));
    if (nObserved != PerformanceCriteria::Observed::None)
        entry.insert(kClass, PerformanceCriteria::Text(nObserved));
    if (!strEffect.isEmpty())
        entry.insert(kEffect, strEffect);
    // Tests that a duration is known, not its value: 0 seconds is written too.
    if (effectSeconds)
        entry.insert(kDuration, *effectSeconds);
    if (!strOverride.isEmpty())
        entry.insert(kReason, strOverride);
    if (!eut.empty()) {
        QJsonArray seen;
        for (const EutObservation& observation : eut)
            seen.append(observation.ToJson());
        entry.insert(kEut, seen);
    }
}

StepNotes StepNotes::ReadFrom(const QJsonObject& entry)
{
    StepNotes notes;
    notes.nExposureMs = entry.value(kExposure).toInteger();
    notes.errors = entry.value(kErrors).toVariant().toStringList();
    // A missing or unknown class counts as nothing observed.
    notes.nObserved = PerformanceCriteria::ObservedFromText(entry.value(kClass).toString())
                          .value_or(PerformanceCriteria::Observed::None);
    notes.strEffect = entry.value(kEffect).toString();
    if (entry.value(kDuration).isDouble())
        notes.effectSeconds = entry.value(kDuration).toDouble();
    notes.strOverride = entry.value(kReason).toString();
    for (const QJsonValue& seen : entry.value(kEut).toArray())
        notes.eut.push_back(EutObservation::FromJson(seen.toObject()));
    return notes;
}
