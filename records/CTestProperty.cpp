/*
 * Formats the time of the run's start, takes the item under test from a plan into the header
 * record and checks the record's texts.
 */
#include "records/CTestProperty.h"

#include "data/TypedText.h"
#include "data/ZonedTime.h"
#include "lab/TestPlan.h"

#include <QDateTime>

QString TestTimeField::Text(int64_t timeTest) const
{
    // Zero has to be caught before the conversion, or an unset time would show as a day in 1970.
    if (timeTest == 0)
        return QStringLiteral("----");
    const QDateTime time = QDateTime::fromSecsSinceEpoch(timeTest);
    // The time carries its offset from UTC; the date goes without.
    return bZoned ? ZonedTime::Text(time, QLatin1String(szFormat)) : time.toString(QLatin1String(szFormat));
}

void CTestProperty::TakeEutOf(const TestPlan& plan)
{
    for (const auto& [pField, strPlanned] : {std::pair{&CTestProperty::m_strModel, plan.m_strEutModel},
                                             std::pair{&CTestProperty::m_strSerial, plan.m_strEutSerial},
                                             std::pair{&CTestProperty::m_strDescription, plan.m_strEutDescription},
                                             std::pair{&CTestProperty::m_strCustomer, plan.m_strCustomer}}) {
        // A planned text of nothing but blanks leaves the record's own in place; any other is
        // taken as it stands, untrimmed.
        if (!strPlanned.trimmed().isEmpty())
            this->*pField = strPlanned;
    }
}

QString CTestProperty::TypedProblem() const
{
    // Goes in the order of the table and stops at the first problem, so one message names one
    // field.
    for (const TestPropertyField& field : kTestPropertyFields) {
        if (QString strProblem = TypedText::FieldProblem(QLatin1String(field.szLabel), this->*field.pValue); !strProblem.isEmpty())
            return strProblem;
    }
    return {};
}
