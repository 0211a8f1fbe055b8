#pragma once

#include "run/MonitorSpec.h"

#include <vector>

// Where the execution dialog keeps its monitors of the EUT from one run to
// the next.
class MonitorStore
{
public:
    virtual ~MonitorStore() = default;
    virtual std::vector<MonitorSpec> Load() const = 0;
    virtual void Save(const std::vector<MonitorSpec>& specs) = 0;
};
