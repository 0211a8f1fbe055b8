#pragma once

#include "lab/PerformanceCriteria.h"
#include "records/EutObservation.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// What a run adds to a step beyond its judgement: how long the burst was on
// it (pauses left out), every error the instrument reported during it, and
// what was observed of the EUT: its class, the effect seen and how long it
// lasted; the reason when the result departs from the decision rule; and
// everything seen on the EUT during it.
struct StepNotes {
    qint64 nExposureMs = 0;
    QStringList errors;
    PerformanceCriteria::Observed nObserved = PerformanceCriteria::Observed::None;
    QString strEffect;
    std::optional<double> effectSeconds; // none when unknown
    QString strOverride;
    std::vector<EutObservation> eut; // what was seen on the EUT, as it happened

    bool operator==(const StepNotes&) const = default;

    // As the fields of a journal record's step entry.
    void WriteTo(QJsonObject& entry) const;
    static StepNotes ReadFrom(const QJsonObject& entry);
};

// By step index; only steps that ran have notes.
using RunNotes = QHash<int, StepNotes>;
