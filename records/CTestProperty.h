#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

class TestPlan;

// The report header record: who tested what, where and when. The application
// object holds one, kept from one start of the program to the next; the date
// and time are those of the run's first confirmed start.
class CTestProperty
{
public:
    virtual ~CTestProperty() = default;

    // The EUT and customer the test plan names take the place of these.
    void TakeEutOf(const TestPlan& plan);
    // "Customer holds the character U+202E (right-to-left override)." for
    // the first field holding a character nobody types; empty for none.
    QString TypedProblem() const;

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
    QString m_strAddress;
    QString m_strCustomer;
    QString m_strDescription;
    QString m_strEdition;      // of the test method's standard
    QString m_strReportPrefix; // of the report numbers
    QString m_strCustomerAddress;
    QString m_strCustomerContact;
    QString m_strReceived;  // the date the item was received
    QString m_strCondition; // of the item on receipt
    QString m_strOperatingMode;
    QString m_strMonitoring; // how the item was watched during the test
    QString m_strAuxiliary;  // equipment the item needed to run
    QString m_strSetUp;      // reference plane, distances, cable lengths and routing
    QString m_strUncertainty; // or the generator's verification against the standard's tolerances
};

// One text field of the header: its label on the report and in the header
// dialog, and the name it is kept under in the settings, in run journals and
// as a kestrix-cli option.
struct TestPropertyField {
    const char* szLabel;
    const char* szKey;
    QString CTestProperty::*pValue;
};

inline constexpr TestPropertyField kTestPropertyFields[] = {
    {"Company", "company", &CTestProperty::m_strCompany},
    {"Test location", "location", &CTestProperty::m_strTestLocation},
    {"Model", "model", &CTestProperty::m_strModel},
    {"Serial", "serial", &CTestProperty::m_strSerial},
    {"Operator", "operator", &CTestProperty::m_strOperator},
    {"Standard", "standard", &CTestProperty::m_strStandard},
    {"Temperature", "temperature", &CTestProperty::m_strTemperature},
    {"Humidity", "humidity", &CTestProperty::m_strHumidity},
    {"Atmospheric", "atmospheric", &CTestProperty::m_strAtmospheric},
    {"Lab address", "address", &CTestProperty::m_strAddress},
    {"Customer", "customer", &CTestProperty::m_strCustomer},
    {"EUT description", "description", &CTestProperty::m_strDescription},
    {"Edition", "edition", &CTestProperty::m_strEdition},
    {"Report number prefix", "prefix", &CTestProperty::m_strReportPrefix},
    {"Customer address", "customer-address", &CTestProperty::m_strCustomerAddress},
    {"Customer contact", "customer-contact", &CTestProperty::m_strCustomerContact},
    {"Date of receipt", "received", &CTestProperty::m_strReceived},
    {"Condition on receipt", "condition", &CTestProperty::m_strCondition},
    {"Operating mode", "operating-mode", &CTestProperty::m_strOperatingMode},
    {"Monitoring", "monitoring", &CTestProperty::m_strMonitoring},
    {"Auxiliary equipment", "auxiliary", &CTestProperty::m_strAuxiliary},
    {"Test set-up", "setup", &CTestProperty::m_strSetUp},
    {"Measurement uncertainty", "uncertainty", &CTestProperty::m_strUncertainty},
};

// The field of kTestPropertyFields kept under szKey.
constexpr const TestPropertyField& TestPropertyFieldOf(std::string_view key)
{
    for (const TestPropertyField& field : kTestPropertyFields) {
        if (key == field.szKey)
            return field;
    }
    throw "no such header field"; // refused at compile time
}

// The date and the time of the first confirmed start, as the header shows them.
struct TestTimeField {
    const char* szLabel;
    const char* szFormat;
    bool bZoned; // followed by the offset from UTC

    // In local time; "----" while nothing has run.
    QString Text(int64_t timeTest) const;
};

inline constexpr TestTimeField kTestDateField{"Date", "yyyy/MM/dd", false};
inline constexpr TestTimeField kTestTimeField{"Time", "HH:mm:ss", true};
