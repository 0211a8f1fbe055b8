#pragma once

#include "app/IniFile.h"

// The machine type as the configuration file holds it, "(none)" when it holds none.
inline QString StoredMachineType()
{
    return IniReadString(QLatin1String(kIniSectionMachineType), QLatin1String(kIniKeyMachineType), "(none)");
}
