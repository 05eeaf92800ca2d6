#pragma once

#include <QDateTime>
#include <QMutex>

// Wall-clock time for everything that measures ages (the stored login, the time spent in the
// background). Tests install a ManualClock and move it instead of waiting.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The installed clock, the system clock when none is.
    static Clock &current();
    // Installs a clock that the caller keeps alive; nullptr returns to the system clock.
    static void setCurrent(Clock *clock);
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class ManualClock final : public Clock
{
public:
    explicit ManualClock(const QDateTime &start = QDateTime::currentDateTime());

    QDateTime now() const override;
    void setNow(const QDateTime &now);
    void advance(qint64 seconds);

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};
