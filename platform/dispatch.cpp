#include "platform/dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace {

// Replies are decoded on this pool. With a thread for every core the main thread waited for a
// core while 50 large replies decoded and the window stuttered: one core stays the main thread's.
// That is all the room it gets: the threads keep the normal priority, as a lower one counts
// against every other process on the machine and starved the replies on a busy one.
QThreadPool *globalPool()
{
    static QThreadPool *const pool = [] {
        QThreadPool *global = QThreadPool::globalInstance();
        global->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        return global;
    }();
    return pool;
}

int toMilliseconds(double seconds)
{
    return seconds <= 0 ? 0 : static_cast<int>(seconds * 1000.0 + 0.5);
}

} // namespace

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
    globalPool()->start(std::move(fn));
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
