/*
 * Both directions walk the table kTestPropertyFields, so Load and Save use the same key for the
 * same header text, and a field added there is kept without a change here.
 */
#include "app/ReportHeaderSettings.h"

#include "app/ProgramSettings.h"
#include "records/CTestProperty.h"

namespace {

const QString kGroup = QStringLiteral("Report Header");

} // namespace

CTestProperty ReportHeaderSettings::Load()
{
    CTestProperty header;
    const std::unique_ptr<QSettings> pProfile = ProgramSettings::Open();
    // Settings that cannot be opened give the same header as a newly made one, without an error.
    if (!pProfile)
        return header;
    pProfile->beginGroup(kGroup);
    for (const TestPropertyField& field : kTestPropertyFields)
        header.*field.pValue = pProfile->value(QLatin1String(field.szKey)).toString();
    return header;
}

bool ReportHeaderSettings::Save(const CTestProperty& header, QString& strError)
{
    return ProgramSettings::Write(
        [&header](QSettings& settings) {
            settings.beginGroup(kGroup);
            for (const TestPropertyField& field : kTestPropertyFields)
                settings.setValue(QLatin1String(field.szKey), header.*field.pValue);
        },
        strError);
}
