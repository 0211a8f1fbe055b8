#pragma once

#include "exec/MonitorStore.h"

// Monitors kept for the process's life only.
struct KeptMonitors : MonitorStore {
    std::vector<MonitorSetup> Load() const override { return setups; }
    bool Save(const std::vector<MonitorSetup>& saved, QString&) override
    {
        setups = saved;
        return true;
    }
    std::vector<MonitorSetup> setups;
};
