#pragma once

#include "data/CExecData.h"
#include "link/CDiduzovIntl.h"

#include <QFile>
#include <QStringList>

// What kestrix-cli run sends to the instrument, for comparing with the log of
// kestrix-sim: the commands of one run from step nFrom (0-based) to the
// last, and the log with the polls ("QB", "QF") left out.
namespace RunCommandLog {

// Loading a step: the identity query, then the step's parameters.
inline QStringList Load(const CExecData& step)
{
    return QStringList("QA") + CDiduzovIntl::StepCommands(step);
}

// The search with the model query, the model asked again at START, the first
// step's start, every further step's start after the stop of the one before,
// and the stop on the way out.
inline QStringList Expected(const CExecList& steps, size_t nFrom)
{
    QStringList commands = {"QA", "QT", "QT", "PN", "CB"};
    commands << Load(steps[nFrom]) << "CA";
    for (size_t i = nFrom + 1; i < steps.size(); ++i)
        commands << "CB" << Load(steps[i]) << "CA";
    return commands << "CB";
}

inline QStringList Read(const QString& strLogPath)
{
    QFile log(strLogPath);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList commands = QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts);
    commands.removeIf([](const QString& c) { return c == "QB" || c == "QF"; });
    return commands;
}

} // namespace RunCommandLog
