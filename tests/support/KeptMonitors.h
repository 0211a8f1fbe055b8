#pragma once

#include "exec/MonitorStore.h"

// Monitors kept for the process's life only.
struct KeptMonitors : MonitorStore {
    std::vector<MonitorSetup> Load() const override { return setups; }
    void Save(const std::vector<MonitorSetup>& saved) override { setups = saved; }
    std::vector<MonitorSetup> setups;
};
