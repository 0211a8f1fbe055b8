#pragma once

#include "records/CTestProperty.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

// The report header's texts as kestrix-cli options (--company TEXT,
// --location TEXT, ...), one set for every command that writes a report.
namespace HeaderOptions {

QList<QCommandLineOption> Options();

// header, with every field given on the command line put in.
CTestProperty Apply(const QCommandLineParser& args, CTestProperty header);

} // namespace HeaderOptions
