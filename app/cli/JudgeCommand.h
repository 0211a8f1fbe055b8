#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

// kestrix-cli judge RUN --step N ...: records an observation or a judgement
// of one step of a kept run, finished or not, as the judgement dialog does.
namespace JudgeCommand {

QList<QCommandLineOption> Options();
int Judge(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace JudgeCommand
