#include "records/CTestProperty.h"

#include <QDateTime>

QString TestTimeField::Text(int64_t timeTest) const
{
    if (timeTest == 0)
        return QStringLiteral("----");
    return QDateTime::fromSecsSinceEpoch(timeTest).toString(QLatin1String(szFormat));
}
