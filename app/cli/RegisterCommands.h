#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QTextStream>

// kestrix-cli people and equipment: the lab's registers, as the program's
// Option > "People..." and "Equipment..." edit them.
namespace RegisterCommands {

QList<QCommandLineOption> PeopleOptions();
// people list | add NAME [--initials XY] | remove NAME
int People(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

QList<QCommandLineOption> EquipmentOptions();
// equipment list | add --kind K --type T --serial S --due YYYY-MM-DD | remove SERIAL
int Equipment(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

} // namespace RegisterCommands
