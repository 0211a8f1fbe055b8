/*
 * Keeps the list of monitors as a QSettings array, one entry per monitor. Load and Save both reach
 * the file through ProgramSettings. The setup text goes through MonitorSetup::Parse again on
 * loading, and the interval and pause flag stored beside it are then set on the result.
 */
#include "app/MonitorSettings.h"

#include "app/ProgramSettings.h"

namespace {

const QString kMonitorsGroup = QStringLiteral("Monitors");
const QString kSetup = QStringLiteral("setup");
const QString kInterval = QStringLiteral("intervalMs");
const QString kPause = QStringLiteral("pauseOnFail");

} // namespace

// A kept monitor that no longer reads is left out, not guessed at.
std::vector<MonitorSetup> MonitorSettings::Load() const
{
    std::vector<MonitorSetup> setups;
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    // A file that cannot be used reads as an empty list, with no error passed to the caller.
    if (!pProfile)
        return setups;
    QSettings& settings = *pProfile;
    const int nCount = settings.beginReadArray(kMonitorsGroup);
    for (int i = 0; i < nCount; ++i) {
        settings.setArrayIndex(i);
        QString strError;
        std::optional<MonitorSetup> setup = MonitorSetup::Parse(settings.value(kSetup).toString(), strError);
        if (!setup)
            continue;
        // toInt gives 0 for text that is not a number, so a damaged interval becomes 100, as a
        // stored 20 does; a missing one starts from the default.
        setup->nIntervalMs = std::max(100, settings.value(kInterval, MonitorSetup::kDefaultIntervalMs).toInt());
        setup->bPauseOnFail = settings.value(kPause).toBool();
        setups.push_back(*setup);
    }
    settings.endArray();
    return setups;
}

bool MonitorSettings::Save(const std::vector<MonitorSetup>& setups, QString& strError)
{
    return ProgramSettings::Write(
        [&setups](QSettings& settings) {
            // Clears the old array first: when three monitors shrink to one, the keys of the
            // second and third entries would otherwise stay in the file.
            settings.remove(kMonitorsGroup);
            settings.beginWriteArray(kMonitorsGroup, int(setups.size()));
            for (int i = 0; i < int(setups.size()); ++i) {
                settings.setArrayIndex(i);
                settings.setValue(kSetup, setups[size_t(i)].strText);
                settings.setValue(kInterval, setups[size_t(i)].nIntervalMs);
                settings.setValue(kPause, setups[size_t(i)].bPauseOnFail);
            }
            settings.endArray();
        },
        strError);
}
