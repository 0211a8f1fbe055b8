#include "app/ReportHeaderSettings.h"

#include "app/AppInfo.h"
#include "records/CTestProperty.h"

#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("Report Header");

} // namespace

CTestProperty ReportHeaderSettings::Load()
{
    QSettings profile(QLatin1String(AppInfo::kOrganization), QLatin1String(AppInfo::kApplication));
    profile.beginGroup(kGroup);
    CTestProperty header;
    for (const TestPropertyField& field : kTestPropertyFields)
        header.*field.pValue = profile.value(QLatin1String(field.szKey)).toString();
    return header;
}

void ReportHeaderSettings::Save(const CTestProperty& header)
{
    QSettings profile(QLatin1String(AppInfo::kOrganization), QLatin1String(AppInfo::kApplication));
    profile.beginGroup(kGroup);
    for (const TestPropertyField& field : kTestPropertyFields)
        profile.setValue(QLatin1String(field.szKey), header.*field.pValue);
}
