#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// What happens around one run, and when: the setting, the EUT's monitors,
// and the actions of the operator, the EUT, the instrument and the system
// at their times on the virtual clock. One line of text, so that a failing
// exploration prints a script that replays it:
//   steps=3 seconds=2 criterion=B monitors=pause,plain line-on choices=7 | 1200 eut-fail 0 | 2405 signal
struct RunScript {
    struct Action {
        qint64 nAtMs = 0;
        QString strWhat; // one of Kinds()
        int nArg = 0;    // the monitor, the error code or the milliseconds, where the action takes one
        bool operator==(const Action&) const = default;
    };

    int nSteps = 3;
    int nStepSeconds = 2;
    QString strCriterion = QStringLiteral("none"); // none, A, B or C
    std::vector<bool> monitors;                     // one a monitor: whether it pauses the run when the EUT fails
    bool bLineOn = false;                           // LINE ON before START
    uint32_t nChoices = 0;                          // the seed of which goes first when two things are due at once
    std::vector<Action> actions;

    bool operator==(const RunScript&) const = default;

    // The actions known, with whether each takes an argument.
    static const QStringList& Kinds();
    static bool TakesArgument(const QString& strWhat);

    QString Text() const;
    static std::optional<RunScript> Parse(const QString& strText, QString& strError);
    // A script of its own for each seed: a short setting, a few monitors, a
    // few actions at times around the steps' ends.
    static RunScript Random(uint32_t nSeed);
};
