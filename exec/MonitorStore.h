#pragma once

#include "run/MonitorSetup.h"

#include <vector>

// Where the execution dialog keeps its monitors of the EUT from one run to
// the next.
class MonitorStore
{
public:
    virtual ~MonitorStore() = default;
    virtual std::vector<MonitorSetup> Load() const = 0;
    // False, with the reason, when they could not be kept.
    virtual bool Save(const std::vector<MonitorSetup>& setups, QString& strError) = 0;
};
