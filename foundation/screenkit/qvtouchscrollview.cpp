/*
 * Adds a touch delegate to ScrollSurface. Each touch hook first runs the base handling, then, when
 * a delegate is set, passes on the touch's position in content coordinates along with the event. A
 * cancel passes only the view. The delegate is held through WeakDelegate. Its default operations
 * are empty, so an implementer overrides only the ones it needs.
 */
#include "foundation/screenkit/qvtouchscrollview.h"

#include <QMouseEvent>

// Empty defaults, so calling any operation on any delegate is harmless.
void QVTouchScrollViewDelegate::scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &, QMouseEvent *) {}

void QVTouchScrollViewDelegate::scrollViewTouchesMoved(QVTouchScrollview *, const QPointF &, QMouseEvent *) {}

void QVTouchScrollViewDelegate::scrollViewTouchesEnded(QVTouchScrollview *, const QPointF &, QMouseEvent *) {}

void QVTouchScrollViewDelegate::scrollViewTouchesCancelled(QVTouchScrollview *) {}

QVTouchScrollview::QVTouchScrollview(QWidget *parent) : ScrollSurface(parent) {}

QVTouchScrollview::~QVTouchScrollview() = default;

QVTouchScrollViewDelegate *QVTouchScrollview::touchDelegate() const
{
    return m_touchDelegate.get();
}

void QVTouchScrollview::setTouchDelegate(QVTouchScrollViewDelegate *delegate)
{
    m_touchDelegate.set(delegate);
}

QPointF QVTouchScrollview::touchPoint(const QMouseEvent *event) const
{
    // The global position is mapped into this widget, then into the viewport, and then shifted by
    // the scroll offset. A viewport point of (10, 40) at an offset of (0, 300) becomes (10, 340).
    return viewport()->mapFrom(this, mapFromGlobal(event->globalPosition())) + contentOffset();
}

void QVTouchScrollview::touchesBegan(QMouseEvent *event)
{
    // The base runs first, so ScrollSurface has updated its own state before the delegate sees the
    // touch.
    ScrollSurface::touchesBegan(event);
    if (QVTouchScrollViewDelegate *delegate = touchDelegate())
        delegate->scrollViewTouchesBegan(this, touchPoint(event), event);
}

void QVTouchScrollview::touchesMoved(QMouseEvent *event)
{
    ScrollSurface::touchesMoved(event);
    if (QVTouchScrollViewDelegate *delegate = touchDelegate())
        delegate->scrollViewTouchesMoved(this, touchPoint(event), event);
}

void QVTouchScrollview::touchesEnded(QMouseEvent *event)
{
    ScrollSurface::touchesEnded(event);
    if (QVTouchScrollViewDelegate *delegate = touchDelegate())
        delegate->scrollViewTouchesEnded(this, touchPoint(event), event);
}

void QVTouchScrollview::touchesCancelled()
{
    ScrollSurface::touchesCancelled();
    if (QVTouchScrollViewDelegate *delegate = touchDelegate())
        delegate->scrollViewTouchesCancelled(this);
}
