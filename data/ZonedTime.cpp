/*
 * Writes a moment in local time, followed by the offset in force at that very moment.
 */
#include "data/ZonedTime.h"

#include <cstdlib>

QString ZonedTime::Text(const QDateTime& time, const QString& strFormat)
{
    if (!time.isValid())
        return {};
    const QDateTime local = time.toLocalTime();
    return local.toString(strFormat) + u' ' + Offset(local);
}

QString ZonedTime::Offset(const QDateTime& time)
{
    const int nSeconds = time.toLocalTime().offsetFromUtc();
    // The sign is set apart first: -12600 s gives 210 minutes, so 3 and 30, "UTC-03:30"; signed
    // division would make both parts negative.
    const int nMinutes = std::abs(nSeconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(QChar(nSeconds < 0 ? u'-' : u'+'))
        .arg(nMinutes / 60, 2, 10, QChar(u'0'))
        .arg(nMinutes % 60, 2, 10, QChar(u'0'));
}
