/*
 * Keeps a process-wide sliding window of refresh dates that allowsRefresh checks against 20
 * refreshes per 60 seconds. pushARecord drops the oldest once 20 are held, so the list never grows
 * past the limit.
 */
#include "tasks/taskrefreshrecord.h"

#include "foundation/util/dateoperations.h"
#include "platform/clock.h"

TaskRefreshRecord *TaskRefreshRecord::shareInstance()
{
    static TaskRefreshRecord record;
    return &record;
}

qint64 TaskRefreshRecord::intervalSinceFirsrRecord() const
{
    if (m_refreshRecords.isEmpty())
        return 99999;
    // intervalSinceDate counts from now to the date: negative for a past date.
    return -DateOperations::intervalSinceDate(m_refreshRecords.constFirst());
}

void TaskRefreshRecord::pushARecord()
{
    if (m_refreshRecords.size() >= kMaxRecords)
        m_refreshRecords.removeFirst();
    m_refreshRecords.append(Clock::current().now());
}

bool TaskRefreshRecord::allowsRefresh() const
{
    // Example: with 20 held and the oldest 45 seconds old, the refresh is refused; once the oldest
    // is 60 seconds old it is allowed again.
    return !(getRecordsNum() > kMaxRecords - 1 && intervalSinceFirsrRecord() < kWindowSeconds);
}
