#pragma once

#include "foundation/screenkit/scrollsurface.h"
#include "foundation/screenkit/weakdelegate.h"

class QVTouchScrollview;

// Told of the touches that land on the scroll view itself (not on a field, a button or the
// scroll view's own drag). Each operation is optional. A touch is given in the scroll view's
// content coordinates.
class QVTouchScrollViewDelegate
{
public:
    virtual ~QVTouchScrollViewDelegate() = default;
    virtual void scrollViewTouchesBegan(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event);
    virtual void scrollViewTouchesMoved(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event);
    virtual void scrollViewTouchesEnded(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event);
    // The scroll view took the touch over for a drag.
    virtual void scrollViewTouchesCancelled(QVTouchScrollview *scrollView);
};

// The scrolling container of forms and pages: a touch outside the fields reaches the touch
// delegate, so that a form can end editing.
class QVTouchScrollview : public ScrollSurface
{
    Q_OBJECT

public:
    explicit QVTouchScrollview(QWidget *parent = nullptr);
    ~QVTouchScrollview() override;

    QVTouchScrollViewDelegate *touchDelegate() const;
    // Not owned; a delegate that is an object is forgotten when it goes.
    void setTouchDelegate(QVTouchScrollViewDelegate *delegate);

protected:
    void touchesBegan(QMouseEvent *event) override;
    void touchesMoved(QMouseEvent *event) override;
    void touchesEnded(QMouseEvent *event) override;
    void touchesCancelled() override;

private:
    QPointF touchPoint(const QMouseEvent *event) const;

    WeakDelegate<QVTouchScrollViewDelegate> m_touchDelegate;
};
