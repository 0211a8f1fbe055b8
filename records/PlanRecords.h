#pragma once

#include <QString>

// The events of a plan run's journal and the names of their fields beside
// those of JournalRecords (kPlanStarted and kPlanEnded are there, since the
// chain starts and seals with them). Ports are numbered from 1.
namespace PlanRecords {

inline const QString kPlanContinued = QStringLiteral("plan-continued");
inline const QString kCouplingConfirmed = QStringLiteral("coupling-confirmed");
inline const QString kPortStarted = QStringLiteral("port-started");
inline const QString kPortSkipped = QStringLiteral("port-skipped");
inline const QString kPortEnded = QStringLiteral("port-ended");

inline const QString kIndex = QStringLiteral("index"); // of the port, from 1
inline const QString kPlanId = QStringLiteral("plan-id");
inline const QString kRevision = QStringLiteral("revision");
inline const QString kPorts = QStringLiteral("ports"); // each {name, coupling, level, criterion}
inline const QString kCoupling = QStringLiteral("coupling");
inline const QString kLevel = QStringLiteral("level");

} // namespace PlanRecords
