#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>

class QMouseEvent;
class QTimer;
class QVariantAnimation;

// The phone's scroll view on Qt. It places its content itself, so the content offset is a real
// number that may go below zero or past the end while the user drags (rubber band); the content
// rests within its insets. Under a held mouse button it claims a drag once the pointer has moved
// about 10 points, cancelling the press of the child underneath (a pressed button does not
// click); a drag across the direction it scrolls is left to an enclosing surface (a vertical
// list inside a horizontal pager).
//
// Content coordinates: the content's top-left is (0, 0); the viewport shows the rectangle that
// starts at contentOffset(). At rest the offset lies between minimumContentOffset() (minus the
// top and left insets) and maximumContentOffset() (the end of the content plus the bottom and
// right insets, less the viewport).
class ScrollSurface : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ScrollSurface(QWidget *parent = nullptr);
    ~ScrollSurface() override;

    // The layer that holds the content: its children are placed in content coordinates.
    QWidget *contentView() const { return m_content; }

    QPointF contentOffset() const { return m_offset; }
    // Animated moves take 0.3 s and end with scrollViewDidEndScrollingAnimation.
    void setContentOffset(const QPointF &offset, bool animated = false);
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);
    // left, top, right, bottom as the phone's (top, left, bottom, right).
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF &inset);
    // Sets the insets at once; a resting content outside the new range moves into it at once
    // too (one scrollViewDidScroll), but is seen sliding there over the duration. completion
    // runs when the time is up (unless the surface is gone by then).
    void animateContentInset(const QMarginsF &inset, int durationMs, std::function<void()> completion = {});

    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;
    QSizeF boundsSize() const;

    // Scrolls as little as needed so that rect (content coordinates) is visible.
    void scrollRectToVisible(const QRectF &rect, bool animated);

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool isDirectionalLockEnabled() const { return m_directionalLock; }
    void setDirectionalLockEnabled(bool enabled) { m_directionalLock = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    // Drags along an axis whose content fits the viewport only when its flag is set.
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { m_alwaysBounceHorizontal = bounce; }

    // The mouse button is down on the surface or its content.
    bool isTracking() const { return m_tracking; }
    // The surface has claimed the held button's movement.
    bool isDragging() const { return m_dragging; }
    // Moving on after a drag: gliding, springing back or settling on a page.
    bool isDecelerating() const { return m_motion == Motion::Decelerate || m_motion == Motion::Settle; }

    // Fills the area behind the content.
    void setBackgroundColor(const QColor &color);

    // Keeps a child of the viewport at frame (content coordinates) as the content moves. Unlike
    // the content view's children it may stand outside the content (above its top, past its end)
    // and still be seen. With stretchWidth its width follows the viewport's.
    void pinToContent(QWidget *view, const QRectF &frame, bool stretchWidth = false);
    void unpin(QWidget *view);

    // Whether a drag along the axis would move the content.
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

Q_SIGNALS:
    void scrollViewDidScroll(ScrollSurface *scrollView);
    void scrollViewWillBeginDragging(ScrollSurface *scrollView);
    void scrollViewDidEndDragging(ScrollSurface *scrollView, bool willDecelerate);
    void scrollViewDidEndDecelerating(ScrollSurface *scrollView);
    void scrollViewDidEndScrollingAnimation(ScrollSurface *scrollView);

protected:
    // The touches that land on the surface itself rather than on a child that takes them.
    virtual void touchesBegan(QMouseEvent *event);
    virtual void touchesMoved(QMouseEvent *event);
    virtual void touchesEnded(QMouseEvent *event);
    // The surface claimed the drag (or the press went away) while the touch was its own.
    virtual void touchesCancelled();

    // Lays out the content after the viewport changed size.
    virtual void layoutContent() {}

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    friend class ScrollGestureTracker;

    enum class Motion { None, Decelerate, Settle, Animate };

    // Gesture steps, driven by the application-wide tracker.
    void beginDrag(const QPointF &globalPos, qint64 timestamp, const QPointF &initialDelta);
    void dragTo(const QPointF &globalPos, qint64 timestamp);
    void endDrag(const QPointF &globalPos, qint64 timestamp);
    bool isMoving() const { return m_motion != Motion::None; }
    void stopMotion();
    void settleAfterInterruption();
    void cancelOwnTouch();
    bool hasOwnTouch() const { return m_ownTouch; }

    void applyOffset(const QPointF &offset);
    void slideShownContent(const QPointF &from, int durationMs);
    void updateContentGeometry();
    void placeContent();
    void startMotion(Motion motion);
    void step();
    void animateTo(const QPointF &target, int durationMs, bool paging);
    QPointF clampedOffset(const QPointF &offset) const;
    // Where a resting content goes when its range changes under it.
    QPointF restingOffset(const QPointF &offset) const;
    QPointF pageTarget(const QPointF &velocity) const;
    QPointF currentVelocity() const;
    void finishWheel();

    QWidget *m_content = nullptr;
    QPointF m_offset;
    QSizeF m_contentSize;
    QMarginsF m_inset;

    bool m_scrollEnabled = true;
    bool m_pagingEnabled = false;
    bool m_directionalLock = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;

    bool m_tracking = false;
    bool m_dragging = false;
    bool m_ownTouch = false;
    bool m_dragX = false;
    bool m_dragY = false;
    QPointF m_dragOrigin;
    QPointF m_virtualStart;
    QPointF m_offsetAtDragStart;
    struct Sample
    {
        QPointF offset;
        qint64 time;
    };
    QList<Sample> m_samples;

    Motion m_motion = Motion::None;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    QPointF m_velocity;
    QPointF m_animFrom;
    QPointF m_animTo;
    int m_animDuration = 0;
    qint64 m_animStart = 0;
    QTimer *m_wheelIdle = nullptr;
    QPointer<QVariantAnimation> m_slide;
    // Where the picture of the content is: the offset, but for a slide under way.
    QPointF m_shown;

    struct Pinned
    {
        QPointer<QWidget> view;
        QRectF frame;
        bool stretchWidth = false;
    };
    QList<Pinned> m_pinned;
};
