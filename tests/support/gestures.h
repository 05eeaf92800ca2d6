#pragma once

#include "foundation/screenkit/scrollsurface.h"
#include "support/testenvironment.h"

#include <QLineF>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <limits>

// A held button as the window system delivers it: every event goes to the widget pressed
// first, at the pointer's place on the screen, though the content may move under the pointer.
class Finger
{
public:
    Finger(QWidget *pressed, QPoint local) : m_grab(pressed), m_global(pressed->mapToGlobal(local))
    {
        QTest::mousePress(m_grab, Qt::LeftButton, {}, local);
    }
    void moveBy(QPoint delta, int ms = 16)
    {
        m_global += delta;
        QTest::mouseMove(m_grab, m_grab->mapFromGlobal(m_global), ms);
    }
    // A long rest before letting go means no momentum.
    void lift(int restMs = 200)
    {
        QTest::mouseRelease(m_grab, Qt::LeftButton, {}, m_grab->mapFromGlobal(m_global), restMs);
    }

private:
    QWidget *m_grab;
    QPoint m_global;
};

// The first move of a drag: the claim distance along it (for an axis-aligned drag exactly 10).
inline QPoint claimStep(QPoint delta)
{
    const QPointF unit = QPointF(delta) / std::max(1.0, QLineF(QPointF(), QPointF(delta)).length());
    const QPoint step = (unit * 10).toPoint();
    return QLineF(QPointF(), QPointF(step)).length() >= 10 ? step : (unit * 11).toPoint();
}

// A drag: the first move claims it, then the rest in steps stepMs apart.
inline void drag(QWidget *target, QPoint from, QPoint delta, int steps = 8, int stepMs = 16, int holdMs = 200)
{
    Finger finger(target, from);
    const QPoint claim = claimStep(delta);
    finger.moveBy(claim, stepMs);
    QPoint done = claim;
    for (int i = 1; i <= steps; ++i) {
        const QPoint next = claim + (QPointF(delta - claim) * i / steps).toPoint();
        finger.moveBy(next - done, stepMs);
        done = next;
    }
    finger.lift(holdMs);
}

// A quick flick on a surface, done in a few milliseconds: where the content was when the finger
// let go, and the smallest vertical offset (the furthest down) it reached from then until it
// came to rest.
struct FlickTrace
{
    qreal releasedAt = 0;
    qreal furthest = std::numeric_limits<qreal>::max();
    bool rested = false;
};
inline FlickTrace flick(ScrollSurface *surface, QPoint from, QPoint delta)
{
    FlickTrace trace;
    bool released = false;
    const QMetaObject::Connection watch =
        QObject::connect(surface, &ScrollSurface::scrollViewDidScroll, surface, [&](ScrollSurface *s) {
            if (released)
                trace.furthest = std::min(trace.furthest, s->contentOffset().y());
        });
    Finger finger(surface->viewport(), from);
    finger.moveBy(claimStep(delta), 4);
    finger.moveBy(delta - claimStep(delta), 4);
    released = true;
    finger.lift(4);
    trace.releasedAt = surface->contentOffset().y();
    trace.furthest = std::min(trace.furthest, trace.releasedAt);
    trace.rested = waitUntil([&] { return !surface->isDragging() && !surface->isDecelerating(); }, 10000);
    QObject::disconnect(watch);
    return trace;
}
