#pragma once

#include <QDateTime>
#include <QString>

// A moment as local time with its offset from UTC ("2026-12-15 09:00:00
// UTC+01:00"), so that a report read in another time zone, or written on
// either side of a change to summer time, does not shift it.
class ZonedTime
{
public:
    // In the format given (QDateTime's), then the offset; empty for an invalid time.
    static QString Text(const QDateTime& time, const QString& strFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // "UTC+01:00", "UTC-03:30", "UTC+00:00".
    static QString Offset(const QDateTime& time);
};
