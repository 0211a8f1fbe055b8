#pragma once

#include "exec/MonitorStore.h"

#include <QStringList>

// The monitors of the EUT that a port of a test plan names of its own, for
// that port's run in place of the program's. What the operator changes in
// the run stays with the run: the plan is changed in the plan window.
class PortMonitors : public MonitorStore
{
public:
    // texts: as the plan keeps them; one that does not read is left out.
    explicit PortMonitors(const QStringList& texts);

    std::vector<MonitorSetup> Load() const override { return m_setups; }
    bool Save(const std::vector<MonitorSetup>& setups, QString&) override
    {
        m_setups = setups;
        return true;
    }

private:
    std::vector<MonitorSetup> m_setups;
};
