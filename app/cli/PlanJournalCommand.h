#pragma once

#include "records/KeptPlanRun.h"

#include <QHash>
#include <QString>
#include <QTextStream>
#include <optional>
#include <vector>

// kestrix-cli journal for the runs of test plans, which are kept beside the
// runs: their lines in the list, their verification and their contents.
namespace PlanJournalCommand {

// The plan runs kept, the oldest first.
std::vector<KeptPlanRun> PlanRuns();
// The plan run and port each run of plans belongs to, by the run's name:
// "plan-NAME port 1 "AC mains"".
QHash<QString, QString> PlanOfRuns(const std::vector<KeptPlanRun>& plans);
// One plan run a line, separated by tabs: its name, when it started, the
// plan file, its ports, its outcome, its seal.
void List(const std::vector<KeptPlanRun>& plans, QTextStream& out);

// The exit status of verifying or showing the plan run strName; none when
// strName names no plan run.
std::optional<int> Verify(const QString& strName, const QString& strSeal, QTextStream& out, QTextStream& err);
std::optional<int> Show(const QString& strName, QTextStream& out);
// A plan run is approved port by port: the exit status of refusing to
// approve the plan run strName, having said so; none when it names none.
std::optional<int> Approve(const QString& strName, QTextStream& err);

} // namespace PlanJournalCommand
