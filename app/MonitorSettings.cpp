#include "app/MonitorSettings.h"

#include "app/ProgramSettings.h"

namespace {

const QString kMonitorsGroup = QStringLiteral("Monitors");
const QString kSpec = QStringLiteral("spec");
const QString kInterval = QStringLiteral("intervalMs");
const QString kPause = QStringLiteral("pauseOnFail");

} // namespace

// A kept monitor that no longer reads is left out, not guessed at.
std::vector<MonitorSpec> MonitorSettings::Load() const
{
    std::vector<MonitorSpec> specs;
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    if (!pProfile)
        return specs;
    QSettings& settings = *pProfile;
    const int nCount = settings.beginReadArray(kMonitorsGroup);
    for (int i = 0; i < nCount; ++i) {
        settings.setArrayIndex(i);
        QString strError;
        std::optional<MonitorSpec> spec = MonitorSpec::Parse(settings.value(kSpec).toString(), strError);
        if (!spec)
            continue;
        spec->nIntervalMs = std::max(100, settings.value(kInterval, MonitorSpec::kDefaultIntervalMs).toInt());
        spec->bPauseOnFail = settings.value(kPause).toBool();
        specs.push_back(*spec);
    }
    settings.endArray();
    return specs;
}

void MonitorSettings::Save(const std::vector<MonitorSpec>& specs)
{
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    if (!pProfile)
        return;
    QSettings& settings = *pProfile;
    settings.remove(kMonitorsGroup);
    settings.beginWriteArray(kMonitorsGroup, int(specs.size()));
    for (int i = 0; i < int(specs.size()); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kSpec, specs[size_t(i)].strText);
        settings.setValue(kInterval, specs[size_t(i)].nIntervalMs);
        settings.setValue(kPause, specs[size_t(i)].bPauseOnFail);
    }
    settings.endArray();
}
