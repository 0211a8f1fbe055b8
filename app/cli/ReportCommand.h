#pragma once

#include "data/CKestrixDoc.h"
#include "records/CTestProperty.h"
#include "records/KeptPlanRun.h"
#include "records/KeptRun.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QTextStream>
#include <optional>

// kestrix-cli report: the test report workbook of a setting file or a kept
// run, and its report document, which the program kestrix-pdf writes.
namespace ReportCommand {

inline const QString kPdf = QStringLiteral("pdf");
inline const QString kNotApplicable = QStringLiteral("na");
inline const QString kReissueReason = QStringLiteral("reason");

QList<QCommandLineOption> Options();

// report [--out PATH] [--pdf PATH] [--machine N] [header options] FILE
// report [--out PATH] [--pdf PATH] [header options] --journal RUN
// (RUN may be a test plan's run: the report of all its ports)
int Report(const QCommandLineParser& args, QTextStream& out, QTextStream& err);

// The setting and the header the arguments name (FILE, or --journal RUN
// with its notes in run), the header options put in; on failure the exit
// status, the message told on err.
std::optional<int> Load(const QCommandLineParser& args, CKestrixDoc& doc, CTestProperty& header,
                        std::optional<KeptRun>& run, QTextStream& err);

// The blank header fields --na marks, by key, with why; none, told on err,
// when a mark is not FIELD=REASON.
std::optional<QHash<QString, QString>> NotApplicableOf(const QCommandLineParser& args, QTextStream& err);

// The test plan's run that --journal names; none when it names none.
std::optional<KeptPlanRun> FindPlanRun(const QCommandLineParser& args);

// Runs kestrix-pdf with arguments (those of report), which writes the
// report document; its exit status. With pPath, what it prints (the path
// written) is put there rather than on the standard output.
int WritePdf(const QStringList& arguments, QTextStream& err, QString* pPath = nullptr);

} // namespace ReportCommand
