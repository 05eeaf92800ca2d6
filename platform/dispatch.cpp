#include "platform/dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace {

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
    QThreadPool::globalInstance()->start(std::move(fn));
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
