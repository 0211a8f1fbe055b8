#pragma once

#include "exec/MonitorStore.h"

// Monitors kept for the process's life only.
struct KeptMonitors : MonitorStore {
    std::vector<MonitorSpec> Load() const override { return specs; }
    void Save(const std::vector<MonitorSpec>& saved) override { specs = saved; }
    std::vector<MonitorSpec> specs;
};
