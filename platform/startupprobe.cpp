/*
 * Waits for the first window of the process to be exposed. An application-wide event filter
 * watches Expose events and fires a one-shot callback. That callback either prints a marker line
 * for the start benchmark or queues deferred work guarded by a context object.
 */
#include "platform/startupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Sees the first exposure of any window of the process, before the window draws for it.
class FirstExposureFilter final : public QObject
{
public:
    explicit FirstExposureFilter(std::function<void()> exposed)
        : QObject(QCoreApplication::instance()), m_exposed(std::move(exposed))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_exposed is cleared on the first hit, so later Expose events pass through untouched
        // until deleteLater takes effect.
        if (event->type() == QEvent::Expose && m_exposed) {
            auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                QCoreApplication::instance()->removeEventFilter(this);
                std::exchange(m_exposed, nullptr)();
                deleteLater();
            }
        }
        // The event is never consumed, so the window still handles its own exposure.
        return false;
    }

private:
    std::function<void()> m_exposed;
};

bool windowOnScreen()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true; // no windows to wait for
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow *window) { return window->isExposed(); });
}

} // namespace

void reportFirstExposureWhenAsked()
{
    if (!qEnvironmentVariableIsSet("TWK_STARTUP_PROBE") || !QCoreApplication::instance())
        return;
    new FirstExposureFilter([] {
        std::fputs("exposed\n", stdout);
        // The line is flushed at once, so a reader on a pipe sees it when the window appears
        // rather than when the buffer fills.
        std::fflush(stdout);
    });
}

void afterFirstExposure(const QObject *context, std::function<void()> fn)
{
    // Queued: the window draws for its exposure first.
    auto later = [guard = QPointer<const QObject>(context), fn = std::move(fn)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, fn] {
                if (guard)
                    fn();
            },
            Qt::QueuedConnection);
    };
    // Without an application neither path can run, so fn is dropped.
    if (!QCoreApplication::instance())
        return;
    if (windowOnScreen())
        later();
    else
        new FirstExposureFilter(std::move(later));
}
