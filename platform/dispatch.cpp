#include "platform/dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// With a thread for every core the main thread waited for a core while 50 large replies decoded
// and the window stuttered: no pool has a thread for every core. The global queue and the
// decoding pool together may still fill every core; the main thread then gets its core back at
// once because their threads run below it (kGlobalQueueNice).
void keepACoreFree(QThreadPool *pool)
{
    pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

QThreadPool *globalPool()
{
    static QThreadPool *const pool = [] {
        QThreadPool *global = QThreadPool::globalInstance();
        keepACoreFree(global);
        return global;
    }();
    return pool;
}

// The pool's threads run a little below the main thread, as the phone ran its global queue below
// the main queue: on a machine as busy as its cores, the main thread waking for its event loop
// then takes a core from a decoding thread at once instead of waiting its turn (50 large replies
// on two cores: the longest gap of the main thread's event loop 6-8 ms instead of 14-17 ms). Only
// a little: a thread's nice value counts against every process on the machine, and at 10 the
// pool got so small a share on a fully loaded one that replies went unanswered for over a minute.
constexpr int kGlobalQueueNice = 5;

// The turn on a core a thread that only passes requests on asks for: the shortest Linux grants
// (the usual is about 3 ms).
constexpr quint64 kShortTurnNs = 100 * 1000;

// Runs fn on the calling pool thread, lowered once.
void runLowered(const std::function<void()> &fn)
{
    thread_local const bool lowered = (lowerToGlobalQueuePriority(), true);
    Q_UNUSED(lowered)
    fn();
}

#ifdef Q_OS_LINUX
// sched_setattr's argument, which glibc does not declare.
struct SchedulingAttributes
{
    quint32 size = sizeof(SchedulingAttributes);
    quint32 policy = 0;
    quint64 flags = 0;
    qint32 nice = 0;
    quint32 priority = 0;
    quint64 runtime = 0; // under the normal policy: the turn the thread asks for, 0 for the usual
    quint64 deadline = 0;
    quint64 period = 0;
};

// Sets the calling thread's turn on a core, keeping its nice value; only under the normal policy.
void setTurn(quint64 nanoseconds)
{
    const auto thread = pid_t(syscall(SYS_gettid));
    SchedulingAttributes attributes;
    if (syscall(SYS_sched_getattr, thread, &attributes, unsigned(sizeof attributes), 0u) != 0
        || attributes.policy != SCHED_OTHER || attributes.runtime == nanoseconds)
        return;
    attributes.size = sizeof attributes;
    attributes.flags = 0;
    attributes.runtime = nanoseconds;
    syscall(SYS_sched_setattr, thread, &attributes, 0u);
}
#endif

int toMilliseconds(double seconds)
{
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0 + 0.5);
}

} // namespace

void lowerToGlobalQueuePriority()
{
#ifdef Q_OS_LINUX
    // Linux schedules threads, and setpriority takes a thread id. A thread already lower (started
    // by a lowered one, or in a process started lower) stays where it is.
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current < kGlobalQueueNice)
        setpriority(PRIO_PROCESS, thread, kGlobalQueueNice);
    // Started by a thread that takes short turns, it takes the usual ones: its work is long.
    setTurn(0);
#endif
}

void takeShortTurns()
{
#ifdef Q_OS_LINUX
    setTurn(kShortTurnNs);
#endif
}

bool isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void dispatchMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void dispatchGlobal(std::function<void()> fn)
{
    globalPool()->start([fn = std::move(fn)] { runLowered(fn); });
}

BackgroundPool::BackgroundPool(const QString &name)
{
    keepACoreFree(&m_pool);
    m_pool.setObjectName(name);
}

void BackgroundPool::async(std::function<void()> fn)
{
    m_pool.start([fn = std::move(fn)] { runLowered(fn); });
}

void BackgroundPool::drain()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void dispatchAfter(double seconds, std::function<void()> fn)
{
    const int ms = toMilliseconds(seconds);
    dispatchMain(
        [ms, fn = std::move(fn)]() mutable { QTimer::singleShot(ms, QCoreApplication::instance(), std::move(fn)); });
}

void dispatchAfter(double seconds, const QObject *context, std::function<void()> fn)
{
    const int ms = toMilliseconds(seconds);
    QPointer<const QObject> guard(context);
    dispatchMain([ms, guard, fn = std::move(fn)]() mutable {
        if (!guard)
            return;
        QTimer::singleShot(ms, guard.data(), std::move(fn));
    });
}
