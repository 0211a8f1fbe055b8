#pragma once

#include <QString>
#include <cstdint>

// The report header record: who tested what, where and when. The application
// object holds one; nothing edits it yet, so reports show empty header values.
class CTestProperty
{
public:
    virtual ~CTestProperty() = default;

    QString m_strCompany;
    QString m_strTestLocation;
    QString m_strModel;
    QString m_strSerial;
    QString m_strOperator;
    QString m_strStandard;
    int64_t m_timeTest = 0; // seconds since 1970-01-01 UTC; 0 means not set
    QString m_strTemperature;
    QString m_strHumidity;
    QString m_strAtmospheric;
};
