/*
 * Checks how DateOperations parses second counts, formats them in a fixed zone, and words relative
 * ages, using a manual clock and a temporarily changed process time zone. MachineZone swaps TZ for
 * one scope and then restores it. This shows that some results ignore the machine zone and that
 * intervalSinceNow follows it. ClockFixture installs a ManualClock at 1700000000 seconds UTC
 * before each test and removes it afterwards, so each "now" the code reads comes from the test.
 */
#include "foundation/util/dateoperations.h"
#include "platform/clock.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Runs a test body with the process in another time zone, and back afterwards.
class MachineZone
{
public:
    // Records whether TZ was set at all, because restoring an empty value is not the same as
    // unsetting the variable.
    explicit MachineZone(const char *zone) : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // tzset makes the C library read TZ again. Without it, local-time conversions would keep
        // using the old zone.
        tzset();
    }
    ~MachineZone()
    {
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        // TZ is read again after the restore, so later tests see the original zone.
        tzset();
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

// Installs a clock that the test moves.
class ClockFixture : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setCurrent(&clock); }
    // Clearing the pointer prevents a later test from reading a clock that was destroyed with this
    // fixture.
    void TearDown() override { Clock::setCurrent(nullptr); }

    // A fixed start instant makes intervals exact numbers, such as the -1700000000 expected below.
    ManualClock clock{QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc())};
};

TEST(DealTimeOfTask, ShanghaiTimeWhateverTheMachineZone)
{
    // Each row pairs second-count text with the expected Shanghai month, day, hour and minute. For
    // example, 1433151000 is 09:30 UTC, and adding eight hours gives 17:30.
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"1433151000", "06月01日 17:30"},    // 09:30 UTC
        {"2147483640", "01月19日 11:14"},    // the last minute that fits 32 bits
        {"2147483648", "01月19日 11:14"},    // past it
        {"2214120600", "02月29日 17:30"},    // a leap day in 2040
        {"4107627900", "03月02日 07:45"},    // the next day in Shanghai, 2100
        {"1433151000abc", "06月01日 17:30"}, // text after the digits is ignored
        {"  1433151000", "06月01日 17:30"},  // leading blanks are skipped
        {"abc", "01月01日 08:00"},           // no digits: the first instant of 1970
        {"", "01月01日 08:00"},
        {"-60", "01月01日 07:59"},
        {"99999999999999999999999", ""}, // beyond any calendar
    };
    // The same rows must pass in zones west of UTC, far east of it, and in Shanghai itself. This
    // shows the output ignores the machine zone.
    for (const char *zone : {"UTC", "America/Los_Angeles", "Pacific/Kiritimati", "Asia/Shanghai"}) {
        // Scoped to one zone, so TZ is restored before the next zone is set.
        MachineZone machine(zone);
        for (const auto &c : cases) {
            EXPECT_EQ(DateOperations::dealTimeOfTask(QString::fromLatin1(c.text)), QString::fromUtf8(c.shown))
                << c.text << " in " << zone;
        }
    }
}

TEST(DealTimeOfTask, FullTimeUsesTheCalendarYear)
{
    // 2014-12-29 is in week 1 of 2015: a week-based year would print 2015.
    EXPECT_EQ(DateOperations::getTimeFromString(QStringLiteral("1419818400")), QStringLiteral("2014-12-29 10:00:00"));
    EXPECT_EQ(DateOperations::getTimeFromString(QStringLiteral("4107627900")), QStringLiteral("2100-03-02 07:45:00"));
}

TEST(LeadingInteger, SaturatesInsteadOfWrapping)
{
    // Values beyond the qint64 range clamp to its limits instead of wrapping to the opposite sign.
    EXPECT_EQ(DateOperations::leadingInteger(QStringLiteral("9223372036854775807")),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(DateOperations::leadingInteger(QStringLiteral("9223372036854775808")),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(DateOperations::leadingInteger(QStringLiteral("-9223372036854775809")),
              std::numeric_limits<qint64>::min());
    // A leading plus sign is accepted, and parsing stops at the first non-digit. A non-digit first
    // character gives 0.
    EXPECT_EQ(DateOperations::leadingInteger(QStringLiteral("+12x")), 12);
    EXPECT_EQ(DateOperations::leadingInteger(QStringLiteral("x12")), 0);
}

using IntervalSinceDate = ClockFixture;

TEST_F(IntervalSinceDate, TruncatesTowardZero)
{
    // intervalSinceDate returns the date minus now in whole seconds, dropping the fraction. A date
    // 10.9 s earlier gives -10, and one 10.9 s later gives 10.
    const QDateTime now = clock.now();
    EXPECT_EQ(DateOperations::intervalSinceDate(now.addMSecs(-10900)), -10);
    EXPECT_EQ(DateOperations::intervalSinceDate(now.addMSecs(10900)), 10);
    EXPECT_EQ(DateOperations::intervalSinceDate(now), 0);
    // An invalid QDateTime counts as the epoch, so against the fixed clock the result is minus the
    // clock's seconds.
    EXPECT_EQ(DateOperations::intervalSinceDate(QDateTime()), -1700000000) << "no date is 1970";
    // Ages past 2038 on both sides.
    const QDateTime later = QDateTime::fromSecsSinceEpoch(4107627900, QTimeZone::utc());
    // 4107627900 - 1700000000 = 2407627900, which does not fit in a signed 32-bit value, so the
    // result type must be wider.
    EXPECT_EQ(DateOperations::intervalSinceDate(later), 4107627900 - 1700000000);
    clock.setNow(later);
    // With the clock moved forward and the roles swapped, the magnitude is the same and only the
    // sign flips.
    EXPECT_EQ(-DateOperations::intervalSinceDate(QDateTime::fromSecsSinceEpoch(1700000000)), 4107627900 - 1700000000);
}

TEST_F(IntervalSinceDate, OrderOfTwoDates)
{
    const QDateTime a = QDateTime::fromSecsSinceEpoch(100);
    const QDateTime b = QDateTime::fromSecsSinceEpoch(200);
    // earlierThanDate(x, y) holds when y precedes x, and laterThanDate(x, y) holds when y follows
    // x. Equal dates give false.
    EXPECT_TRUE(DateOperations::earlierThanDate(b, a));
    EXPECT_FALSE(DateOperations::earlierThanDate(a, b));
    EXPECT_TRUE(DateOperations::laterThanDate(a, b));
    EXPECT_FALSE(DateOperations::laterThanDate(a, a));
}

using RelativeTimes = ClockFixture;

TEST_F(RelativeTimes, AgesInTheMachineZone)
{
    // intervalSinceNow works in the machine zone, so both TZ and the dates use Tokyo.
    MachineZone machine("Asia/Tokyo");
    const QTimeZone tokyo(QByteArrayLiteral("Asia/Tokyo"));
    clock.setNow(QDateTime(QDate(2040, 5, 10), QTime(10, 0), tokyo));
    const QDateTime now = clock.now();
    // An age under an hour shows minutes, and the same day shows hours. The previous calendar day
    // shows "yesterday", and anything older shows the date. Midnight today, ten hours back, still
    // shows hours, while 23:59 the day before shows "yesterday".
    const struct
    {
        QDateTime date;
        const char *shown;
    } cases[] = {
        {now.addSecs(-30 * 60), "30分钟前"},
        {now.addSecs(-(60 * 60 - 1)), "59分钟前"},
        {now.addSecs(-60 * 60), ""}, // exactly one hour
        {now.addSecs(-(3 * 3600 + 1800)), "3小时前"},
        {QDateTime(QDate(2040, 5, 10), QTime(0, 0), tokyo), "10小时前"},
        {QDateTime(QDate(2040, 5, 9), QTime(23, 59), tokyo), "昨天"},
        {QDateTime(QDate(2040, 5, 9), QTime(0, 0), tokyo), "昨天"},
        {QDateTime(QDate(2040, 5, 8), QTime(23, 59), tokyo), "2040-05-08"},
        {now.addSecs(600), "0分钟前"}, // the future counts as now
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateOperations::intervalSinceNow(c.date), QString::fromUtf8(c.shown)) << c.shown;
}

TEST_F(RelativeTimes, AgesByElapsedTime)
{
    // intervalSinceNow2 counts elapsed seconds instead of calendar days. UTC keeps the expected
    // date text independent of the zone.
    MachineZone machine("UTC");
    clock.setNow(QDateTime(QDate(2040, 5, 10), QTime(10, 0), QTimeZone::utc()));
    const QDateTime now = clock.now();
    // Ages are floored: 119 s shows 1 minute, 7300 s shows 2 hours, and 3 days plus 5 s shows 3
    // days. From 2592000 s, which is 30 days, the date 30 days back is shown instead.
    const struct
    {
        qint64 age;
        const char *shown;
    } cases[] = {
        {59, "0分钟前"},
        {119, "1分钟前"},
        {3600, ""},
        {7300, "2小时前"},
        {86400, ""},
        {86400 * 3 + 5, "3天前"},
        {2592000 - 1, "29天前"},
        {2592000, "2040-04-10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DateOperations::intervalSinceNow2(now.addSecs(-c.age)), QString::fromUtf8(c.shown)) << c.age;
}

} // namespace
