#pragma once

#include "exec/MonitorStore.h"

// The monitors of the EUT, kept in the user's settings of the program.
class MonitorSettings : public MonitorStore
{
public:
    std::vector<MonitorSpec> Load() const override;
    void Save(const std::vector<MonitorSpec>& specs) override;
};
