/*
 * Parses the texts in order; the error of one that fails is discarded.
 */
#include "setup/PortMonitors.h"

PortMonitors::PortMonitors(const QStringList& texts)
{
    for (const QString& strText : texts) {
        QString strError;
        if (const std::optional<MonitorSetup> setup = MonitorSetup::Parse(strText, strError))
            m_setups.push_back(*setup);
    }
}
