/*
 * Turns the watched window's visibility into phone-style life-cycle signals. watch installs an
 * event filter on the window, and the filter hands show, hide and window-state changes to update.
 * update compares the window's current state with the last recorded one, so each real change emits
 * its pair of signals only once. Application quit is relayed separately as willTerminate.
 */
#include "platform/applicationlifecycle.h"

#include "platform/platformrecorder.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
const QString kApplicationLifecycleLayer = QStringLiteral("ApplicationLifecycle");
}

ApplicationLifecycle::ApplicationLifecycle(QObject *parent) : QObject(parent)
{
    // Quit is reported whatever the window's state, even if no window was ever watched.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        PlatformRecorder::shared().record(kApplicationLifecycleLayer, QStringLiteral("willTerminate"));
        Q_EMIT willTerminate();
    });
}

void ApplicationLifecycle::watch(QWidget *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    // Evaluated at once, so a window that is already visible becomes active without waiting for
    // its next event.
    update();
}

bool ApplicationLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            update();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationLifecycle::update()
{
    if (!m_window)
        return;
    const bool background = !m_window->isVisible() || m_window->isMinimized();
    const State previous = m_state;
    // From NotRunning a hidden window changes nothing, so the first transition is always to Active
    // and emits only didBecomeActive.
    if (previous == State::NotRunning) {
        if (background)
            return; // not shown yet
        m_state = State::Active;
        PlatformRecorder::shared().record(kApplicationLifecycleLayer, QStringLiteral("didBecomeActive"));
        Q_EMIT didBecomeActive();
        return;
    }
    const State next = background ? State::Background : State::Active;
    if (next == previous)
        return;
    m_state = next;
    if (next == State::Background) {
        PlatformRecorder::shared().record(kApplicationLifecycleLayer, QStringLiteral("didEnterBackground"));
        Q_EMIT willResignActive();
        Q_EMIT didEnterBackground();
    } else {
        PlatformRecorder::shared().record(kApplicationLifecycleLayer, QStringLiteral("willEnterForeground"));
        Q_EMIT willEnterForeground();
        Q_EMIT didBecomeActive();
    }
}
