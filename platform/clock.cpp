/*
 * Selects the clock that age measurements read: an atomic pointer holds the installed clock, and a
 * function-local system clock serves when none is installed. ManualClock guards its time with a
 * mutex, so it may be read and moved from any thread.
 */
#include "platform/clock.h"

#include <atomic>

namespace {
std::atomic<Clock *> g_installed = nullptr;
}

Clock &Clock::current()
{
    static SystemClock system;
    Clock *installed = g_installed.load();
    return installed ? *installed : system;
}

void Clock::setCurrent(Clock *clock)
{
    g_installed.store(clock);
}

ManualClock::ManualClock(const QDateTime &start) : m_now(start) {}

QDateTime ManualClock::now() const
{
    QMutexLocker lock(&m_mutex);
    return m_now;
}

void ManualClock::setNow(const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    m_now = now;
}

void ManualClock::advance(qint64 seconds)
{
    QMutexLocker lock(&m_mutex);
    m_now = m_now.addSecs(seconds);
}
