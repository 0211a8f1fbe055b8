#pragma once

#include "exec/MonitorStore.h"

// The monitors of the EUT, kept in the user's settings of the program.
class MonitorSettings : public MonitorStore
{
public:
    std::vector<MonitorSetup> Load() const override;
    bool Save(const std::vector<MonitorSetup>& setups, QString& strError) override;
};
