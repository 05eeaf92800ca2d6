#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Date operations on the platform clock (Clock::current()). Epoch seconds are 64-bit.
class DateOperations final
{
public:
    // The date's seconds since 1970 minus now's, truncated toward zero: positive for a future
    // date, negative for a past one. An invalid date counts as the first instant of 1970.
    static qint64 intervalSinceDate(const QDateTime &date);

    // The text's leading integer (after leading whitespace, with an optional sign; 0 when there
    // is none) as seconds since 1970, written "MM月dd日 HH:mm" in Asia/Shanghai whatever the
    // machine's own zone. "" for seconds beyond the calendar.
    static QString dealTimeOfTask(const QString &text);
    // The same instant written "yyyy-MM-dd HH:mm:ss" in Asia/Shanghai.
    static QString getTimeFromString(const QString &text);

    // Whether receiver lies after date (earlierThanDate), respectively before it.
    static bool earlierThanDate(const QDateTime &receiver, const QDateTime &date);
    static bool laterThanDate(const QDateTime &receiver, const QDateTime &date);

    // Ages in the machine's zone: "N分钟前" under an hour, "N小时前" under a day, "昨天" for
    // yesterday, else the date as "yyyy-MM-dd". Exactly one hour gives "".
    static QString intervalSinceNow(const QDateTime &date);
    // Ages by elapsed time alone: minutes, hours, "N天前" under 30 days, else the date.
    // Exactly one hour or one day gives "".
    static QString intervalSinceNow2(const QDateTime &date);

    // The leading integer of a text, saturated at the 64-bit bounds.
    static qint64 leadingInteger(const QString &text);
    static QTimeZone shanghai();
};
