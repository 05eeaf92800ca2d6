#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <functional>

// How long the main thread's event loop goes without turning: a 1 ms timer notes each turn and
// the probe keeps the longest gap between two of them. A loop that turns freely shows gaps of
// about 1 ms; anything the main thread does in one piece (decoding a reply, building widgets)
// shows as a gap of its length. A frame is 16.7 ms. For tests and benchmarks; the timer itself
// costs a little, so it only runs between start() and stop().
//
// Wait with runEventLoop() while measuring: QTest::qWait and waitUntil() sleep 10 ms between
// rounds of events, which the probe would rightly report as stalls.
class MainThreadStallProbe
{
public:
    MainThreadStallProbe();

    void start();
    void stop();

    double longestGapMs() const { return double(m_longestNs) / 1e6; }
    // The main thread's own CPU time within that longest gap: close to the gap when the main
    // thread was busy, far below it when it was only waiting for a CPU (a loaded machine).
    double longestGapBusyMs() const { return double(m_longestBusyNs) / 1e6; }
    // The longest CPU time the main thread spent between two turns, whatever the gap.
    double longestBusyMs() const { return double(m_maxBusyNs) / 1e6; }
    int turns() const { return m_turns; }

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_lastCpuNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestBusyNs = 0;
    qint64 m_maxBusyNs = 0;
    int m_turns = 0;
};

// Runs a real event loop until done() is true (checked each turn) or the time is up; returns done().
bool runEventLoop(const std::function<bool()> &done, int timeoutMs, int pollMs = 0);

// The process's resident memory (VmRSS of /proc/self/status) in KiB; 0 where it is unknown.
qint64 residentMemoryKiB();
// The same for another process of this user.
qint64 residentMemoryKiB(qint64 pid);

// The resident memory of this process's web engine helpers (the page renderers run as child
// processes), summed, in KiB; 0 while none runs. Pages of shared libraries count in each.
qint64 webEngineProcessesResidentKiB();

// Sends `requests` POSTs at once to path (the stub's echo route, a write, unless told), each
// answered with about `bodyBytes` of JSON, and watches the main thread until every callback has
// run.
struct LargeReplyRun
{
    int succeeded = 0;
    int failed = 0;
    double longestGapMs = 0;
    double longestGapBusyMs = 0;
    double longestBusyMs = 0;
    qint64 elapsedMs = 0;
};
LargeReplyRun measureLargeReplies(int requests, int bodyBytes, const QString &path = QStringLiteral("__echo"));
