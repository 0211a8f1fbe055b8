#pragma once

#include <QHash>
#include <QStringList>
#include <QtGlobal>

// What a run adds to a step beyond its judgement: how long the burst was on
// it (pauses left out) and every error the instrument reported during it.
struct StepNotes {
    qint64 nExposureMs = 0;
    QStringList errors;

    bool operator==(const StepNotes&) const = default;
};

// By step index; only steps that ran have notes.
using RunNotes = QHash<int, StepNotes>;
