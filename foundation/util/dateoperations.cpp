/*
 * Computes intervals and age labels against Clock::current() and formats epoch-second texts in the
 * Shanghai zone. Invalid dates count as the epoch's start through epochMsecs, and labels and dates
 * are written with the C locale, so digits and formats do not follow the machine's language.
 */
#include "foundation/util/dateoperations.h"

#include "foundation/util/stringadditions.h"
#include "platform/clock.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

qint64 epochMsecs(const QDateTime &date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : 0;
}

QString shanghaiText(const QString &text, const QString &pattern)
{
    const qint64 seconds = DateOperations::leadingInteger(text);
    // QDateTime keeps milliseconds in 64 bits; seconds beyond that have no calendar date.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000 - 1;
    // Seconds outside the limit give a null text, as does a moment that is not valid.
    if (seconds > limit || seconds < -limit)
        return QString();
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(seconds, DateOperations::shanghai());
    return moment.isValid() ? QLocale::c().toString(moment, pattern) : QString();
}

// A whole number the way "%f" prints it with its six decimals cut off.
QString wholePart(double value)
{
    // Example: 5.75 prints as "5.750000", and dropping its last seven characters leaves "5". The
    // value is cut, not rounded, unless it lies within half a millionth below the next whole
    // number.
    return QString::number(value, 'f', 6).chopped(7);
}

} // namespace

qint64 DateOperations::intervalSinceDate(const QDateTime &date)
{
    // Integer division cuts toward zero: -1900 ms gives -1 and -900 ms gives 0.
    return (epochMsecs(date) - epochMsecs(Clock::current().now())) / 1000;
}

QTimeZone DateOperations::shanghai()
{
    // Built once on the first call; later calls copy the cached zone.
    static const QTimeZone zone = [] {
        QTimeZone named(QByteArrayLiteral("Asia/Shanghai"));
        // Without the zone database: China's offset, which has had no daylight time since 1991.
        return named.isValid() ? named : QTimeZone(8 * 3600);
    }();
    return zone;
}

qint64 DateOperations::leadingInteger(const QString &text)
{
    return ::leadingInteger(text);
}

QString DateOperations::dealTimeOfTask(const QString &text)
{
    return shanghaiText(text, QStringLiteral("MM月dd日 HH:mm"));
}

QString DateOperations::getTimeFromString(const QString &text)
{
    return shanghaiText(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool DateOperations::earlierThanDate(const QDateTime &receiver, const QDateTime &date)
{
    return epochMsecs(receiver) > epochMsecs(date);
}

bool DateOperations::laterThanDate(const QDateTime &receiver, const QDateTime &date)
{
    return epochMsecs(receiver) < epochMsecs(date);
}

QString DateOperations::intervalSinceNow(const QDateTime &date)
{
    const QDateTime now = Clock::current().now();
    const QDateTime local = date.isValid() ? date.toLocalTime() : QDateTime::fromMSecsSinceEpoch(0);
    const QDateTime startOfToday = now.toLocalTime().date().startOfDay();
    // Yesterday is the local date of the moment 86400 seconds before now, and its start is that
    // date's local midnight.
    const QDateTime startOfYesterday = now.addSecs(-86400).toLocalTime().date().startOfDay();
    if (local >= startOfToday) {
        // A date later than now is clamped to zero seconds and reads "0分钟前".
        const double elapsed = std::max(0.0, double(epochMsecs(now) - epochMsecs(local)) / 1000.0);
        const double hours = elapsed / 3600.0;
        if (hours < 1)
            return wholePart(elapsed / 60.0) + QStringLiteral("分钟前");
        // The strict test sends exactly one hour, 3600 seconds, to the empty text below.
        if (hours > 1 && elapsed / 86400.0 < 1)
            return wholePart(hours) + QStringLiteral("小时前");
        return QStringLiteral("");
    }
    if (local >= startOfYesterday)
        return QStringLiteral("昨天");
    return QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd"));
}

QString DateOperations::intervalSinceNow2(const QDateTime &date)
{
    const QDateTime now = Clock::current().now();
    const QDateTime local = date.isValid() ? date.toLocalTime() : QDateTime::fromMSecsSinceEpoch(0);
    const double elapsed = std::max(0.0, double(epochMsecs(now) - epochMsecs(local)) / 1000.0);
    const double hours = elapsed / 3600.0;
    const double days = elapsed / 86400.0;
    // A month counts as 30 days of 86400 seconds. Example: 90000 seconds give 25 hours and about
    // 1.04 days, so the label is "1天前".
    const double months = elapsed / 2592000.0;
    if (hours < 1)
        return wholePart(elapsed / 60.0) + QStringLiteral("分钟前");
    if (hours > 1 && days < 1)
        return wholePart(hours) + QStringLiteral("小时前");
    if (days > 1 && months < 1)
        return wholePart(days) + QStringLiteral("天前");
    if (months >= 1)
        return QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd"));
    return QStringLiteral("");
}
