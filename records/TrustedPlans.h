#pragma once

#include <QString>
#include <QStringList>

class TestPlan;

// A plan's own cmd: and serial: monitors are code from a document: a plan
// received from elsewhere could run any program or open any device. They
// run only once the operator allowed them for the plan's very bytes; that
// is remembered beside the program's settings, so a plan changed in any
// way is asked about again.
namespace TrustedPlans {

// The plan's own monitors that run a program or open a device, one
// "PORT: MONITOR" a line; none when it has no such monitors.
QStringList CodeMonitors(const TestPlan& plan);
// The question put to the operator before they run the first time.
QString Question(const TestPlan& plan);
// Whether the plan has no such monitors, or the operator allowed them.
bool IsTrusted(const TestPlan& plan);
// Remembers that the operator allowed them; what to tell when that could
// not be kept (they run this time all the same), empty when it was.
QString Trust(const TestPlan& plan);

} // namespace TrustedPlans
