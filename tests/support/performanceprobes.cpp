#include "support/performanceprobes.h"

#include "foundation/service/netserviceengine.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <ctime>

MainThreadStallProbe::MainThreadStallProbe()
{
    m_timer.setInterval(1);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

namespace {

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

void MainThreadStallProbe::start()
{
    m_longestNs = m_longestBusyNs = m_maxBusyNs = 0;
    m_turns = 0;
    m_clock.start();
    m_lastNs = 0;
    m_lastCpuNs = threadCpuNs();
    m_timer.start();
}

void MainThreadStallProbe::stop()
{
    tick(); // a stall running up to now counts too
    m_timer.stop();
}

void MainThreadStallProbe::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 cpu = threadCpuNs();
    if (now - m_lastNs > m_longestNs) {
        m_longestNs = now - m_lastNs;
        m_longestBusyNs = cpu - m_lastCpuNs;
    }
    m_maxBusyNs = std::max(m_maxBusyNs, cpu - m_lastCpuNs);
    m_lastNs = now;
    m_lastCpuNs = cpu;
    ++m_turns;
}

bool runEventLoop(const std::function<bool()> &done, int timeoutMs, int pollMs)
{
    if (done())
        return true;
    // The answer is the one that ended the wait: asked again afterwards, a condition that reads
    // a web page may already look at the next document and say no.
    bool met = false;
    QEventLoop loop;
    QTimer check;
    check.setInterval(pollMs);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!met && done()) {
            met = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return met || done();
}

namespace {

// VmRSS of a /proc/<pid>/status file, in KiB.
qint64 residentKiBOf(const QString &statusPath)
{
    QFile status(statusPath);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

qint64 residentMemoryKiB()
{
    return residentKiBOf(QStringLiteral("/proc/self/status"));
}

qint64 residentMemoryKiB(qint64 pid)
{
    return residentKiBOf(QStringLiteral("/proc/%1/status").arg(pid));
}

qint64 webEngineProcessesResidentKiB()
{
    const QByteArray parent = QByteArray::number(QCoreApplication::applicationPid());
    qint64 total = 0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString &pid : pids) {
        const QString dir = QStringLiteral("/proc/") + pid;
        // The stub service is a child too; only the engine's helper program counts.
        if (QFileInfo(QFile::symLinkTarget(dir + QStringLiteral("/exe"))).fileName()
            != QLatin1String("QtWebEngineProcess"))
            continue;
        QFile stat(dir + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after its last ')'.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1) == parent)
            total += residentKiBOf(dir + QStringLiteral("/status"));
    }
    return total;
}

LargeReplyRun measureLargeReplies(int requests, int bodyBytes, const QString &path)
{
    LargeReplyRun run;
    StubServer &stub = sharedStub();
    stub.pointClientHere();
    if (!stub.setFault(path, {{QStringLiteral("bodySize"), bodyBytes}}))
        return run;

    MainThreadStallProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    for (int i = 0; i < requests; ++i) {
        NetServiceEngine::sharedInstance()->postPath(
            path, {{QStringLiteral("i"), i}}, [&run](const ServiceOperation &, const QVariant &) { ++run.succeeded; },
            [&run](const ServiceOperation &, const ServiceError &) { ++run.failed; });
    }
    // The loop waits for its events, as the application's does: a loop checking without a pause
    // took half of two cores from the client's threads, and its own waits for a core showed as
    // stalls. The probe's timer still has it turn every millisecond.
    runEventLoop([&] { return run.succeeded + run.failed == requests; }, 60000, 10);
    probe.stop();
    run.longestGapMs = probe.longestGapMs();
    run.longestGapBusyMs = probe.longestGapBusyMs();
    run.longestBusyMs = probe.longestBusyMs();
    run.elapsedMs = clock.elapsed();
    stub.clearFault(path);
    return run;
}
