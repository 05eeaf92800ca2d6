/*
 * Makes a scroll area behave like a phone scroll view: a content widget placed by an offset,
 * insets, a rubber band past the edges, momentum, paging and delegate-style signals. An
 * application-wide filter, ScrollGestureTracker, watches the left button: on a press it collects
 * every surface under the pointer and stops any glide. Once the pointer has moved far enough, it
 * hands the movement to one surface through beginDrag, dragTo and endDrag, and cancels the child's
 * press. After the drag, a 16 ms timer runs step(), which drives one of three motions: an eased
 * animation, a paging settle, or a glide with a spring past the edges. Every offset change goes
 * through applyOffset, which places the content and pinned views and emits scrollViewDidScroll;
 * m_shown differs from m_offset only while an inset slide runs.
 */
#include "foundation/screenkit/scrollsurface.h"

#include "foundation/screenkit/logging.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// How far the held button must move before a surface takes the movement from the children.
constexpr qreal kClaimDistance = 10.0;
// Beyond an edge the content follows the pointer at half speed.
constexpr qreal kRubberBand = 0.5;
// Velocity is measured over the last stretch of the drag; a pointer held still longer lets go
// without momentum.
constexpr qint64 kVelocityWindowMs = 100;
// A release glides only if one axis reaches this speed; a slower release inside the range stops
// where it is.
constexpr qreal kMinimumGlide = 80.0;      // points per second
// Each axis of the measured velocity is clamped to this, so a jerk between two close samples
// cannot fling the content arbitrarily far.
constexpr qreal kMaximumVelocity = 6000.0; // points per second
// With paging, a release faster than this goes on to the next page in the flick's direction even
// when less than half a page was dragged.
constexpr qreal kPagingFlick = 300.0;      // points per second
// Per-millisecond speed kept while gliding (the phone's normal deceleration).
constexpr qreal kDecelerationRate = 0.998;
// Duration of an animated setContentOffset, a wheel page step and a paging settle.
constexpr int kAnimationMs = 300;
// Interval of the step() timer; step() measures the real time elapsed, so a late tick does not
// slow the motion.
constexpr int kFrameMs = 16;
// Past an edge: the momentum dies at this rate (1/s, the speed falls to 1/e in about 56 ms),
// and the spring closes the distance to the edge at this rate (1/s, to 1/e in 100 ms).
constexpr qreal kOvershootDampingPerSecond = 18.0;
// For example, one 16 ms tick multiplies the remaining overshoot by exp(-0.16), about 0.85.
constexpr qreal kSpringPullPerSecond = 10.0;
// The spring lets go, the content resting on the edge, when it is this close (points) and this
// slow (points per second).
constexpr qreal kSpringRestDistance = 0.5;
// Both conditions must hold, so a fast pass through the edge does not stop there.
constexpr qreal kSpringRestSpeed = 20.0;
// Inside the range a glide slower than this (points per second) stops.
constexpr qreal kGlideStopSpeed = 10.0;

// Lets each loop over {false, true} handle x and then y with the same code.
qreal axis(const QPointF &p, bool vertical)
{
    return vertical ? p.y() : p.x();
}

void setAxis(QPointF &p, bool vertical, qreal value)
{
    if (vertical)
        p.setY(value);
    else
        p.setX(value);
}

// Used for the paging settle: a fast start and a soft landing, for example t = 0.5 gives 0.875.
qreal easeOutCubic(qreal t)
{
    const qreal u = 1.0 - t;
    return 1.0 - u * u * u;
}

// Used for animated setContentOffset: slow at both ends, for example t = 0.25 gives 0.125 and t =
// 0.75 gives 0.875.
qreal easeInOut(qreal t)
{
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

} // namespace

// Watches the held left button application-wide: a press lands on the deepest child, so only
// an application filter sees it early enough to let the child have it and still take the
// movement away once it turns into a drag.
class ScrollGestureTracker final : public QObject
{
public:
    // Called from every surface constructor; only the first call creates the tracker. It is
    // parented to qApp, and the QPointer lets a later call make a new one once that object is
    // gone.
    static void install()
    {
        static QPointer<ScrollGestureTracker> tracker;
        if (!tracker && qApp) {
            tracker = new ScrollGestureTracker(qApp);
            qApp->installEventFilter(tracker);
        }
    }

protected:
    // While cancelTouches sends its synthetic release, the filter stands aside so that event is
    // not taken for the end of the tracked gesture.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_sendingCancel)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return press(watched, static_cast<QMouseEvent *>(event));
        case QEvent::MouseMove:
            return move(static_cast<QMouseEvent *>(event));
        case QEvent::MouseButtonRelease:
            return release(static_cast<QMouseEvent *>(event));
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    // Returns true, which eats the press, only when the press stopped a glide; otherwise the child
    // under the pointer gets the press as usual.
    bool press(QObject *watched, QMouseEvent *event)
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || event->button() != Qt::LeftButton)
            return false;
        // Qt hands an ignored press on to each parent, through this filter again.
        if (m_active && event->timestamp() == m_pressTime && event->globalPosition() == m_start)
            return false;
        // Clears the tracking flags of any earlier chain before the new one is built.
        reset();
        // Innermost first, including the pressed widget itself when it is a surface; pick() relies
        // on this order.
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (auto *surface = qobject_cast<ScrollSurface *>(w))
                m_chain.append(surface);
        }
        // With no surface under the pointer, the tracker stays inactive and later moves and
        // releases pass through untouched.
        if (m_chain.isEmpty())
            return false;
        m_active = true;
        m_pressed = widget;
        m_start = event->globalPosition();
        // With m_start, this identifies the same press when Qt hands it on to parent widgets.
        m_pressTime = event->timestamp();
        for (const auto &surface : std::as_const(m_chain)) {
            // Every surface in the chain is marked as inside a held-button gesture until reset().
            surface->m_tracking = true;
            if (surface->isDecelerating()) {
                surface->stopMotion();
                m_interrupted = true;
            }
        }
        // A touch that stops moving content only stops it; the child under it gets nothing.
        return m_interrupted;
    }

    // Before a claim, moves pass to the children until the pointer is 10 points from the press;
    // for example, a delta of (6, 8) has length 10 and claims. After the claim, every move goes to
    // the claimer and is eaten.
    bool move(QMouseEvent *event)
    {
        if (!m_active || !(event->buttons() & Qt::LeftButton))
            return false;
        if (m_claimed) {
            if (m_claimer)
                m_claimer->dragTo(event->globalPosition(), event->timestamp());
            return true;
        }
        const QPointF delta = event->globalPosition() - m_start;
        if (std::hypot(delta.x(), delta.y()) < kClaimDistance)
            return false;
        // When nothing in the chain scrolls, the move stays with the children, and pick() is tried
        // again on the next move.
        ScrollSurface *claimer = pick(delta);
        if (!claimer)
            return false;
        m_claimed = true;
        m_claimer = claimer;
        // The child lets go of its press before the content starts moving under it.
        cancelTouches();
        claimer->beginDrag(event->globalPosition(), event->timestamp(), delta);
        return true;
    }

    // Ends a gesture: a claimed drag goes to endDrag, and a press that only stopped a glide lets
    // the surfaces settle.
    bool release(QMouseEvent *event)
    {
        if (!m_active || event->button() != Qt::LeftButton)
            return false;
        if (m_claimed) {
            // reset() clears m_claimer, so a guarded copy is kept; tracking flags are already off
            // when endDrag emits its signals.
            QPointer<ScrollSurface> claimer = m_claimer;
            reset();
            if (claimer)
                claimer->endDrag(event->globalPosition(), event->timestamp());
            return true;
        }
        // Copied because reset() empties m_chain.
        const bool interrupted = m_interrupted;
        const auto chain = m_chain;
        reset();
        // The press stopped a glide but no drag followed, so every surface in the chain comes to
        // rest: a paging surface on a page, out-of-range content back at its edge.
        if (interrupted) {
            for (const auto &surface : chain) {
                if (surface)
                    surface->settleAfterInterruption();
            }
        }
        // The release is eaten exactly when its press was.
        return interrupted;
    }

    // The innermost surface that scrolls along the main direction of the movement; failing
    // that, the innermost that scrolls at all.
    ScrollSurface *pick(const QPointF &delta) const
    {
        // Horizontal only when the x movement is strictly larger, so a 45-degree drag counts as
        // vertical.
        const bool horizontal = std::abs(delta.x()) > std::abs(delta.y());
        for (const auto &surface : m_chain) {
            if (!surface)
                continue;
            if (horizontal ? surface->scrollsHorizontally() : surface->scrollsVertically())
                return surface;
        }
        for (const auto &surface : m_chain) {
            if (surface && (surface->scrollsHorizontally() || surface->scrollsVertically()))
                return surface;
        }
        return nullptr;
    }

    // A surface that took the press itself gets touchesCancelled; otherwise the pressed child gets
    // a synthetic release.
    void cancelTouches()
    {
        bool surfaceOwned = false;
        for (const auto &surface : std::as_const(m_chain)) {
            if (surface && surface->hasOwnTouch()) {
                surface->cancelOwnTouch();
                surfaceOwned = true;
            }
        }
        if (surfaceOwned || !m_pressed)
            return;
        // A release far outside the pressed child: buttons and rows let go without clicking.
        const QPointF away(-1e6, -1e6);
        // The release lands far outside the child, with no buttons held, so the child's own hit
        // test fails and it does not click.
        QMouseEvent cancel(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        m_sendingCancel = true;
        QCoreApplication::sendEvent(m_pressed, &cancel);
        m_sendingCancel = false;
    }

    void reset()
    {
        for (const auto &surface : std::as_const(m_chain)) {
            if (surface)
                surface->m_tracking = false;
        }
        m_chain.clear();
        m_active = false;
        m_claimed = false;
        m_interrupted = false;
        m_pressed = nullptr;
        m_claimer = nullptr;
    }

    // Set when a left press lands inside at least one surface; stays set until the release or the
    // next press.
    bool m_active = false;
    // Once set, all moves and the release belong to the claimer.
    bool m_claimed = false;
    // The press stopped a glide and was eaten, so its release is eaten too.
    bool m_interrupted = false;
    bool m_sendingCancel = false;
    QPointer<QWidget> m_pressed;
    // QPointer entries let a surface be deleted mid-gesture; every loop skips null entries.
    QList<QPointer<ScrollSurface>> m_chain;
    QPointer<ScrollSurface> m_claimer;
    QPointF m_start;
    quint64 m_pressTime = 0;
};

// The content widget lives in the viewport and is moved by placeContent(); the scroll bars are off
// because the offset is managed here.
ScrollSurface::ScrollSurface(QWidget *parent) : QAbstractScrollArea(parent)
{
    ScrollGestureTracker::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling never takes focus from a field.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    // Sized by updateContentGeometry() to at least the viewport.
    m_content = new QWidget(viewport());
    m_content->setObjectName(QStringLiteral("contentView"));
    m_content->setAttribute(Qt::WA_NoSystemBackground);

    m_timer = new QTimer(this);
    m_timer->setInterval(kFrameMs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ScrollSurface::step);
    // 150 ms after the last wheel step, this emits scrollViewDidEndDecelerating, so wheel
    // scrolling ends the way a glide does.
    m_wheelIdle = new QTimer(this);
    m_wheelIdle->setSingleShot(true);
    m_wheelIdle->setInterval(150);
    connect(m_wheelIdle, &QTimer::timeout, this, [this] { Q_EMIT scrollViewDidEndDecelerating(this); });
    // Time base for step() and the animations; pointer timestamps are used only for drag velocity.
    m_clock.start();
    updateContentGeometry();
}

ScrollSurface::~ScrollSurface() = default;

QSizeF ScrollSurface::boundsSize() const
{
    return QSizeF(viewport()->size());
}

// For example, a top inset of 64 lets the content scroll down to y = -64, showing the gap.
QPointF ScrollSurface::minimumContentOffset() const
{
    return QPointF(-m_inset.left(), -m_inset.top());
}

// For example, a content height of 1000, a bottom inset of 50 and a viewport of 600 give a maximum
// y of 450; a content of 300 would give -300, so the maximum becomes the minimum.
QPointF ScrollSurface::maximumContentOffset() const
{
    const QPointF min = minimumContentOffset();
    const QSizeF bounds = boundsSize();
    return QPointF(std::max(min.x(), m_contentSize.width() + m_inset.right() - bounds.width()),
                   std::max(min.y(), m_contentSize.height() + m_inset.bottom() - bounds.height()));
}

QPointF ScrollSurface::clampedOffset(const QPointF &offset) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    return QPointF(std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()));
}

// Unlike clampedOffset(), this pulls an offset past the maximum back only when the range has
// length. For example, with min = max = -64, an offset of 100 stays at 100, while -100 becomes
// -64.
QPointF ScrollSurface::restingOffset(const QPointF &offset) const
{
    // Content shorter than the viewport keeps its place rather than jumping to the top inset.
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    QPointF resting = offset;
    for (const bool vertical : {false, true}) {
        const qreal o = axis(offset, vertical);
        if (o < axis(min, vertical))
            setAxis(resting, vertical, axis(min, vertical));
        else if (o > axis(max, vertical) && axis(max, vertical) > axis(min, vertical))
            setAxis(resting, vertical, axis(max, vertical));
    }
    return resting;
}

// True when the content plus both insets is wider than the viewport, or when always-bounce is set;
// this decides pick(), the drag axes and the wheel.
bool ScrollSurface::scrollsHorizontally() const
{
    return m_scrollEnabled
           && (m_alwaysBounceHorizontal
               || m_contentSize.width() + m_inset.left() + m_inset.right() > boundsSize().width());
}

bool ScrollSurface::scrollsVertically() const
{
    return m_scrollEnabled
           && (m_alwaysBounceVertical
               || m_contentSize.height() + m_inset.top() + m_inset.bottom() > boundsSize().height());
}

// Only checked when scrolling starts; a running motion continues.
void ScrollSurface::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
}

// The viewport fills only when the colour has some opacity, so a transparent colour lets the
// parent show through.
void ScrollSurface::setBackgroundColor(const QColor &color)
{
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Base, color);
    viewport()->setPalette(p);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(color.alpha() > 0);
}

// The target is not clamped. An animated call always starts from the current offset; the same
// target at rest is a no-op.
void ScrollSurface::setContentOffset(const QPointF &offset, bool animated)
{
    if (animated) {
        if (offset == m_offset && m_motion == Motion::None)
            return;
        animateTo(offset, kAnimationMs, false);
        return;
    }
    if (m_motion != Motion::None)
        stopMotion();
    applyOffset(offset);
}

void ScrollSurface::setContentSize(const QSizeF &size)
{
    // An equal size returns early, so the content widget is not re-laid out for nothing.
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    updateContentGeometry();
    // At rest, content that shrank brings the offset back into the new range; a drag or glide
    // reaches it on its own.
    if (!m_dragging && m_motion == Motion::None)
        applyOffset(restingOffset(m_offset));
}

void ScrollSurface::setContentInset(const QMarginsF &inset)
{
    if (inset == m_inset)
        return;
    m_inset = inset;
    // At rest the content moves into the new range; a drag or a glide reaches it by itself.
    if (!m_dragging && m_motion == Motion::None)
        applyOffset(restingOffset(m_offset));
}

void ScrollSurface::animateContentInset(const QMarginsF &inset, int durationMs, std::function<void()> completion)
{
    // As the phone animates a property: the insets, and the offset of a resting content that
    // no longer fits them, take their new values at once; only the picture moves over the time.
    const QPointF shown = m_shown;
    m_inset = inset;
    if (!m_dragging && m_motion == Motion::None) {
        const QPointF target = restingOffset(m_offset);
        if (target != m_offset) {
            applyOffset(target);
            // The real offset jumps at once, and only the picture slides from where it was shown.
            if (durationMs > 0)
                slideShownContent(shown, durationMs);
        }
    }
    if (!completion)
        return;
    // With this as the context object, the completion does not run if the surface is destroyed
    // first.
    if (durationMs > 0)
        QTimer::singleShot(durationMs, this, std::move(completion));
    else
        completion();
}

// Animates only m_shown; m_offset already holds the end value, and applyOffset() stops the slide
// if anything else moves the content.
void ScrollSurface::slideShownContent(const QPointF &from, int durationMs)
{
    auto *slide = new QVariantAnimation(this);
    slide->setStartValue(from);
    slide->setEndValue(m_offset);
    slide->setDuration(durationMs);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toPointF();
        placeContent();
    });
    // Kept so that applyOffset() can disconnect and stop it; DeleteWhenStopped frees it.
    m_slide = slide;
    m_shown = from;
    placeContent();
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Per axis, the rectangle's start is aligned when it starts before the visible part or is longer
// than the viewport; its end is aligned when it runs past. For example, viewport 600, offset 0,
// rect y 700 h 100 gives 200.
void ScrollSurface::scrollRectToVisible(const QRectF &rect, bool animated)
{
    const QSizeF bounds = boundsSize();
    QPointF target = m_offset;
    for (const bool vertical : {false, true}) {
        const qreal start = vertical ? rect.top() : rect.left();
        const qreal length = vertical ? rect.height() : rect.width();
        const qreal visible = vertical ? bounds.height() : bounds.width();
        const qreal current = axis(m_offset, vertical);
        if (start < current || length > visible)
            setAxis(target, vertical, start);
        else if (start + length > current + visible)
            setAxis(target, vertical, start + length - visible);
    }
    setContentOffset(clampedOffset(target), animated);
}

// Pinned views sit in the viewport itself, not in the content widget, and placeContent() moves
// them with the offset.
void ScrollSurface::pinToContent(QWidget *view, const QRectF &frame, bool stretchWidth)
{
    if (!view)
        return;
    view->setParent(viewport());
    // Unpinning first leaves a view pinned twice with a single entry.
    unpin(view);
    m_pinned.append({view, frame, stretchWidth});
    view->show();
    placeContent();
}

void ScrollSurface::unpin(QWidget *view)
{
    // Also drops entries whose views have been deleted.
    m_pinned.removeIf([view](const Pinned &p) { return !p.view || p.view == view; });
}

// The only path that changes m_offset; an equal offset emits no scrollViewDidScroll.
void ScrollSurface::applyOffset(const QPointF &offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    // Any other move of the content ends a slide of the picture.
    if (m_slide) {
        m_slide->disconnect(this);
        m_slide->stop();
    }
    m_shown = offset;
    placeContent();
    Q_EMIT scrollViewDidScroll(this);
}

void ScrollSurface::placeContent()
{
    // The content moves opposite the offset, rounded to whole pixels; for example, an x offset of
    // 10.6 places the content at -11.
    const QPoint origin(-qRound(m_shown.x()), -qRound(m_shown.y()));
    m_content->move(origin);
    const int width = viewport()->width();
    for (auto it = m_pinned.begin(); it != m_pinned.end();) {
        if (!it->view) {
            it = m_pinned.erase(it);
            continue;
        }
        QRect frame = it->frame.toRect();
        // For example, a viewport of 375 and a frame x of 16 give a width of 359.
        if (it->stretchWidth)
            frame.setWidth(std::max(0, width - frame.x()));
        it->view->setGeometry(frame.translated(origin));
        ++it;
    }
}

// The widget covers the declared content size, the viewport and all its children, so a child
// placed past the content size is still drawn; the scroll range comes only from m_contentSize.
void ScrollSurface::updateContentGeometry()
{
    const QSize bounds = viewport()->size();
    const QRect children = m_content->childrenRect();
    const int width =
        std::max({static_cast<int>(std::ceil(m_contentSize.width())), bounds.width(), children.right() + 1});
    const int height =
        std::max({static_cast<int>(std::ceil(m_contentSize.height())), bounds.height(), children.bottom() + 1});
    m_content->resize(width, height);
}

// A viewport resize is handled here alone and does not go through the base class.
bool ScrollSurface::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        updateContentGeometry();
        layoutContent();
        // At rest, the offset and the picture snap into the new range directly, without a
        // scrollViewDidScroll.
        if (!m_dragging && m_motion == Motion::None)
            m_shown = m_offset = restingOffset(m_offset);
        placeContent();
        return false;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ScrollSurface::scrollContentsBy(int dx, int dy)
{
    // There are no scroll bars; the content is placed from contentOffset() alone.
    Q_UNUSED(dx)
    Q_UNUSED(dy)
}

// Hooks for subclasses, called only when the surface itself took the press, meaning no child
// accepted it; the base does nothing.
void ScrollSurface::touchesBegan(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void ScrollSurface::touchesMoved(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void ScrollSurface::touchesEnded(QMouseEvent *event)
{
    Q_UNUSED(event)
}

void ScrollSurface::touchesCancelled() {}

// Accepting keeps the press from going on to the parents; m_ownTouch tells cancelTouches() to call
// touchesCancelled here.
void ScrollSurface::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_ownTouch = true;
    event->accept();
    touchesBegan(event);
}

void ScrollSurface::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_ownTouch)
        touchesMoved(event);
}

void ScrollSurface::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_ownTouch || event->button() != Qt::LeftButton)
        return;
    m_ownTouch = false;
    touchesEnded(event);
}

// Called by the tracker when a drag is claimed; it does nothing if this surface did not own the
// press.
void ScrollSurface::cancelOwnTouch()
{
    if (!m_ownTouch)
        return;
    m_ownTouch = false;
    touchesCancelled();
}

// An ignored event goes on to the parent, so an outer surface scrolls when this one cannot.
void ScrollSurface::wheelEvent(QWheelEvent *event)
{
    if (!m_scrollEnabled || m_dragging) {
        event->ignore();
        return;
    }
    QPointF delta = event->pixelDelta();
    // Without pixel deltas, one notch of 120 moves wheelScrollLines × 20 points; for example, 3
    // lines give 60 points.
    if (delta.isNull())
        delta = QPointF(event->angleDelta()) / 120.0 * (QApplication::wheelScrollLines() * 20);
    QPointF target = m_offset;
    bool any = false;
    for (const bool vertical : {false, true}) {
        const qreal d = axis(delta, vertical);
        if (d == 0 || !(vertical ? scrollsVertically() : scrollsHorizontally()))
            continue;
        any = true;
        // One page per event, counted from the page being settled to; for example, page 600 while
        // settling to 1200, and a wheel down (d < 0) goes to 1800.
        if (m_pagingEnabled) {
            const qreal page = vertical ? boundsSize().height() : boundsSize().width();
            const qreal from = axis(m_motion == Motion::Settle ? m_animTo : m_offset, vertical);
            const qreal current = page > 0 ? std::round(from / page) : 0;
            setAxis(target, vertical, (current + (d < 0 ? 1 : -1)) * page);
        } else {
            setAxis(target, vertical, axis(target, vertical) - d);
        }
    }
    target = clampedOffset(target);
    // At an edge with nothing moving, the wheel is ignored so a parent can use it.
    if (!any || (target == m_offset && m_motion == Motion::None)) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_pagingEnabled) {
        animateTo(target, kAnimationMs, true);
        return;
    }
    if (m_motion != Motion::None)
        stopMotion();
    applyOffset(target);
    // Restarted on each event, so the end signal fires only after the wheel pauses.
    m_wheelIdle->start();
}

// --- the gesture ---

void ScrollSurface::beginDrag(const QPointF &globalPos, qint64 timestamp, const QPointF &initialDelta)
{
    // Catches content in mid-glide or mid-animation where it is.
    if (m_motion != Motion::None)
        stopMotion();
    m_wheelIdle->stop();
    m_dragging = true;
    m_dragOrigin = globalPos;
    m_dragX = scrollsHorizontally();
    m_dragY = scrollsVertically();
    // When both axes scroll, only the main axis of the claiming movement follows; a tie locks to
    // vertical.
    if (m_directionalLock && m_dragX && m_dragY) {
        if (std::abs(initialDelta.x()) > std::abs(initialDelta.y()))
            m_dragY = false;
        else
            m_dragX = false;
    }
    m_offsetAtDragStart = m_offset;
    // Where the pointer would have put the content without the rubber band.
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    // Undoes the rubber band so a drag started in overshoot does not jump; for example, min 0 and
    // offset -20 give a virtual start of -40, and a zero move puts the content back at -20.
    m_virtualStart = m_offset;
    for (const bool vertical : {false, true}) {
        const qreal o = axis(m_offset, vertical);
        const qreal lo = axis(min, vertical);
        const qreal hi = axis(max, vertical);
        if (o < lo)
            setAxis(m_virtualStart, vertical, lo - (lo - o) / kRubberBand);
        else if (o > hi)
            setAxis(m_virtualStart, vertical, hi + (o - hi) / kRubberBand);
    }
    m_samples = {{m_offset, timestamp}};
    qCDebug(lcScroll) << this << "drag begins at" << m_offset;
    Q_EMIT scrollViewWillBeginDragging(this);
}

// Per allowed axis, the offset is the virtual start minus the pointer movement, at half speed past
// an edge; for example, min 0, virtual start 10 and pointer down 30 give v = -20 and an offset of
// -10.
void ScrollSurface::dragTo(const QPointF &globalPos, qint64 timestamp)
{
    if (!m_dragging)
        return;
    const QPointF delta = globalPos - m_dragOrigin;
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    QPointF offset = m_offset;
    for (const bool vertical : {false, true}) {
        if (!(vertical ? m_dragY : m_dragX))
            continue;
        const qreal v = axis(m_virtualStart, vertical) - axis(delta, vertical);
        const qreal lo = axis(min, vertical);
        const qreal hi = axis(max, vertical);
        qreal o = v;
        if (!m_bounces)
            o = std::clamp(v, lo, hi);
        else if (v < lo)
            o = lo - (lo - v) * kRubberBand;
        else if (v > hi)
            o = hi + (v - hi) * kRubberBand;
        setAxis(offset, vertical, o);
    }
    // Samples older than the velocity window are dropped, but at least two are always kept.
    m_samples.append({offset, timestamp});
    while (m_samples.size() > 2 && timestamp - m_samples.first().time > kVelocityWindowMs)
        m_samples.removeFirst();
    applyOffset(offset);
}

// Average over the oldest sample within 100 ms of the last one; for example, 500 at 1000 ms and
// 560 at 1050 ms give 1200 points per second.
QPointF ScrollSurface::currentVelocity() const
{
    if (m_samples.size() < 2)
        return {};
    const Sample &last = m_samples.last();
    // The oldest sample still inside the window before the last one.
    const Sample *first = nullptr;
    for (const Sample &s : m_samples) {
        if (last.time - s.time <= kVelocityWindowMs && &s != &last) {
            first = &s;
            break;
        }
    }
    // Also covers two samples with the same timestamp, which would otherwise divide by zero.
    if (!first || last.time <= first->time)
        return {};
    const qreal seconds = (last.time - first->time) / 1000.0;
    QPointF v = (last.offset - first->offset) / seconds;
    v.setX(std::clamp(v.x(), -kMaximumVelocity, kMaximumVelocity));
    v.setY(std::clamp(v.y(), -kMaximumVelocity, kMaximumVelocity));
    return v;
}

void ScrollSurface::endDrag(const QPointF &globalPos, qint64 timestamp)
{
    if (!m_dragging)
        return;
    // The release position is applied as a last move before the velocity is measured.
    dragTo(globalPos, timestamp);
    m_dragging = false;
    const QPointF velocity = currentVelocity();
    qCDebug(lcScroll) << this << "drag ends at" << m_offset << "velocity" << velocity;

    bool willDecelerate = false;
    if (m_pagingEnabled) {
        const QPointF target = pageTarget(velocity);
        // Paging moves only if the target is more than a quarter point away.
        willDecelerate = QLineF(target, m_offset).length() > 0.25;
        if (willDecelerate)
            animateTo(target, kAnimationMs, true);
    } else {
        const bool outside = clampedOffset(m_offset) != m_offset;
        QPointF glide(m_dragX ? velocity.x() : 0, m_dragY ? velocity.y() : 0);
        // Let go past an edge, the content only springs back: a quick pull would otherwise
        // throw it on, away from the edge and off the screen, before the spring could turn it.
        const QPointF min = minimumContentOffset();
        const QPointF max = maximumContentOffset();
        for (const bool vertical : {false, true}) {
            const qreal o = axis(m_offset, vertical);
            const qreal v = axis(glide, vertical);
            if ((o < axis(min, vertical) && v < 0) || (o > axis(max, vertical) && v > 0))
                setAxis(glide, vertical, 0);
        }
        const bool gliding = std::abs(glide.x()) >= kMinimumGlide || std::abs(glide.y()) >= kMinimumGlide;
        willDecelerate = outside || gliding;
        if (willDecelerate) {
            // Outside the range without a glide, the velocity is zero and Decelerate only springs
            // back.
            m_velocity = gliding ? glide : QPointF();
            startMotion(Motion::Decelerate);
        }
    }
    // The owner may change the insets here (a refresh header opening its gap); the content
    // then comes to rest in the new range.
    Q_EMIT scrollViewDidEndDragging(this, willDecelerate);
}

// Only the drag axes move, and never more than one page from the starting page. For example, page
// 600, start 1200, released at 1500 with no speed gives round(2.5) = 3, so 1800; with -400 it
// gives ceil(2.5) - 1 = 2, so 1200.
QPointF ScrollSurface::pageTarget(const QPointF &velocity) const
{
    QPointF target = m_offset;
    const QSizeF bounds = boundsSize();
    for (const bool vertical : {false, true}) {
        if (!(vertical ? m_dragY : m_dragX))
            continue;
        const qreal page = vertical ? bounds.height() : bounds.width();
        if (page <= 0)
            continue;
        const qreal position = axis(m_offset, vertical) / page;
        const qreal startPage = std::round(axis(m_offsetAtDragStart, vertical) / page);
        const qreal v = axis(velocity, vertical);
        qreal index;
        if (v > kPagingFlick)
            index = std::floor(position) + 1;
        else if (v < -kPagingFlick)
            index = std::ceil(position) - 1;
        else
            index = std::round(position);
        index = std::clamp(index, startPage - 1, startPage + 1);
        setAxis(target, vertical, index * page);
    }
    return clampedOffset(target);
}

// No drag has set the axes or the start page, so they are taken from the current state here.
void ScrollSurface::settleAfterInterruption()
{
    if (m_pagingEnabled) {
        m_dragX = scrollsHorizontally();
        m_dragY = scrollsVertically();
        m_offsetAtDragStart = m_offset;
        const QPointF target = pageTarget({});
        if (QLineF(target, m_offset).length() > 0.25) {
            animateTo(target, kAnimationMs, true);
            return;
        }
    } else if (clampedOffset(m_offset) != m_offset) {
        m_velocity = {};
        startMotion(Motion::Decelerate);
        return;
    }
    // Also emitted when nothing moves, so listeners see the interrupted glide finish.
    Q_EMIT scrollViewDidEndDecelerating(this);
}

// Starts from the current offset; paging selects easeOutCubic and the decelerating end signal.
void ScrollSurface::animateTo(const QPointF &target, int durationMs, bool paging)
{
    m_wheelIdle->stop();
    m_animFrom = m_offset;
    m_animTo = target;
    m_animDuration = durationMs;
    m_animStart = m_clock.elapsed();
    startMotion(paging ? Motion::Settle : Motion::Animate);
}

void ScrollSurface::startMotion(Motion motion)
{
    m_motion = motion;
    m_lastTick = m_clock.elapsed();
    m_timer->start();
}

// Emits nothing; callers that end a motion send their own signal.
void ScrollSurface::stopMotion()
{
    m_timer->stop();
    m_motion = Motion::None;
    m_velocity = {};
}

void ScrollSurface::step()
{
    const qint64 now = m_clock.elapsed();
    // Clamped to 1–50 ms, so a stalled timer does not make the content leap.
    const qreal dt = std::clamp((now - m_lastTick) / 1000.0, 0.001, 0.05);
    m_lastTick = now;

    if (m_motion == Motion::Settle || m_motion == Motion::Animate) {
        const qreal t = m_animDuration > 0 ? std::min(1.0, (now - m_animStart) / qreal(m_animDuration)) : 1.0;
        const qreal e = m_motion == Motion::Settle ? easeOutCubic(t) : easeInOut(t);
        // Saved because stopMotion() resets m_motion before the end signal is chosen.
        const Motion motion = m_motion;
        // Stopping first means the final scrollViewDidScroll already sees the motion as ended.
        if (t >= 1.0)
            stopMotion();
        applyOffset(t >= 1.0 ? m_animTo : m_animFrom + (m_animTo - m_animFrom) * e);
        if (t >= 1.0) {
            if (motion == Motion::Settle)
                Q_EMIT scrollViewDidEndDecelerating(this);
            else
                Q_EMIT scrollViewDidEndScrollingAnimation(this);
        }
        return;
    }
    if (m_motion != Motion::Decelerate)
        return;

    // Inside the range the content glides and slows; past an edge the momentum dies quickly
    // and a spring pulls the content back to the edge, wherever the edge is by now.
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    QPointF offset = m_offset;
    bool done = true;
    for (const bool vertical : {false, true}) {
        qreal p = axis(offset, vertical);
        qreal v = axis(m_velocity, vertical);
        const qreal lo = axis(min, vertical);
        const qreal hi = axis(max, vertical);
        if (p < lo || p > hi) {
            const qreal edge = p < lo ? lo : hi;
            // For example, with the edge at 0, p = -40 and v = -500, a 16 ms tick gives v = -375,
            // then p = -46, and the pull brings p to about -39.2.
            v *= std::exp(-dt * kOvershootDampingPerSecond);
            p += v * dt;
            p = edge + (p - edge) * std::exp(-dt * kSpringPullPerSecond);
            if (std::abs(p - edge) < kSpringRestDistance && std::abs(v) < kSpringRestSpeed) {
                p = edge;
                v = 0;
            } else {
                done = false;
            }
        } else {
            // Over a 16 ms tick, 0.998^16 keeps about 0.968 of the speed.
            v *= std::pow(kDecelerationRate, dt * 1000.0);
            p += v * dt;
            if (!m_bounces && (p < lo || p > hi)) {
                p = std::clamp(p, lo, hi);
                v = 0;
            }
            if (std::abs(v) < kGlideStopSpeed)
                v = 0;
            // A glide that stopped past an edge is not done; on the next tick it takes the spring
            // branch.
            if (v != 0 || p < lo || p > hi)
                done = false;
        }
        setAxis(offset, vertical, p);
        setAxis(m_velocity, vertical, v);
    }
    if (done)
        stopMotion();
    applyOffset(offset);
    if (done)
        Q_EMIT scrollViewDidEndDecelerating(this);
}
