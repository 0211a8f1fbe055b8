#include "records/CTestProperty.h"

#include "lab/TestPlan.h"

#include <QDateTime>

QString TestTimeField::Text(int64_t timeTest) const
{
    if (timeTest == 0)
        return QStringLiteral("----");
    return QDateTime::fromSecsSinceEpoch(timeTest).toString(QLatin1String(szFormat));
}

void CTestProperty::TakeEutOf(const TestPlan& plan)
{
    for (const auto& [pField, strPlanned] : {std::pair{&CTestProperty::m_strModel, plan.m_strEutModel},
                                             std::pair{&CTestProperty::m_strSerial, plan.m_strEutSerial},
                                             std::pair{&CTestProperty::m_strDescription, plan.m_strEutDescription},
                                             std::pair{&CTestProperty::m_strCustomer, plan.m_strCustomer}}) {
        if (!strPlanned.trimmed().isEmpty())
            this->*pField = strPlanned;
    }
}
