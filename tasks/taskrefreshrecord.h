#pragma once

#include <QDateTime>
#include <QList>

// The dates of the most recent task-list refreshes, oldest first, at most 20, shared by every
// task list page of the process and kept in memory only. Time is the Clock's.
class TaskRefreshRecord final
{
public:
    static constexpr int kMaxRecords = 20;
    static constexpr qint64 kWindowSeconds = 60;

    static TaskRefreshRecord *shareInstance();

    int getRecordsNum() const { return int(m_refreshRecords.size()); }
    // Whole seconds from the oldest held date to now; 99999 when none is held.
    qint64 intervalSinceFirsrRecord() const;
    // Appends now; the oldest goes first when 20 are held.
    void pushARecord();

    // False while 20 refreshes are held and the oldest is less than 60 whole seconds old.
    bool allowsRefresh() const;

    const QList<QDateTime> &refreshRecords() const { return m_refreshRecords; }
    // For tests: a process-wide record otherwise outlives every test.
    void clearForTesting() { m_refreshRecords.clear(); }

private:
    TaskRefreshRecord() { m_refreshRecords.reserve(kMaxRecords); }

    QList<QDateTime> m_refreshRecords;
};
