#pragma once

#include "foundation/screenkit/weakdelegate.h"

#include <QDateTime>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class ActivityIndicatorView;
class QLabel;
class QVariantAnimation;
class ScrollSurface;

namespace refreshdetail {
class ImageLayer;
}

class QVRefreshHeader;

// The owner of a refresh header.
class QVRefreshHeaderDelegate
{
public:
    virtual ~QVRefreshHeaderDelegate() = default;
    // Start loading now.
    virtual void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view) = 0;
    // While true, pulling neither changes the header's state nor triggers again.
    virtual bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view) = 0;
    // The time of the last update, shown after each finished load; invalid: none.
    virtual QDateTime zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view);
};

// Pull-to-refresh above a list (or, in footer mode, pull-up below it). The owner gives the
// frame in the list's content coordinates, usually (0, -200, width, 200): the header stands
// above the content, where Qt would clip a child of the content, so it lives on the list's
// viewport and moves with the content. The owner forwards the list's did-scroll and
// end-dragging events and reports the end of each load.
class QVRefreshHeader : public QWidget
{
    Q_OBJECT

public:
    enum State { Pulling = 0, Normal = 1, Loading = 2, Done = 3 };

    QVRefreshHeader(const QRectF &frame, ScrollSurface *refreshTableView, bool isHeader);
    ~QVRefreshHeader() override;

    QVRefreshHeaderDelegate *delegate() const;
    void setDelegate(QVRefreshHeaderDelegate *delegate);

    bool isHeader() const { return m_isHeader; }
    ScrollSurface *refreshContentView() const;
    int state() const { return m_state; }

    void zelRefreshScrollViewDidScroll(ScrollSurface *scrollView);
    void zelRefreshScrollViewDidEndDragging(ScrollSurface *scrollView);
    // On success and failure alike: the gap closes 0.3 s later, over 0.3 s.
    void zelRefreshScrollViewDataSourceDidFinishedLoading(ScrollSurface *scrollView);
    // Shows the loading state without a pull; the owner has started its load already.
    void zelAutoRefreshWhenFirstStepIn();

    void setState(int state);
    void refreshLastUpdatedDate();

    QLabel *lastUpdatedLabel() const { return m_lastUpdatedLabel; }
    QLabel *statusLabel() const { return m_statusLabel; }
    ActivityIndicatorView *activityView() const { return m_activityView; }
    // The arrow's turn in degrees (0 straight, 180 turned) and the two images' visibility.
    qreal arrowRotation() const;
    bool isArrowVisible() const;
    bool isRefreshOKVisible() const;

    static constexpr qreal kTriggerDistance = 60;
    static constexpr qreal kTurnDistance = 65;
    static constexpr qreal kFooterGap = 65;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool delegateIsLoading() const;
    void turnArrow(qreal degrees, bool animated);

    WeakDelegate<QVRefreshHeaderDelegate> m_delegate;
    bool m_isHeader;
    QPointer<ScrollSurface> m_refreshContentView;
    int m_state = Normal;
    // Between the start of the gap's closing and its end.
    bool m_closing = false;
    QLabel *m_lastUpdatedLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    refreshdetail::ImageLayer *m_arrowImage = nullptr;
    refreshdetail::ImageLayer *m_refreshOKImage = nullptr;
    ActivityIndicatorView *m_activityView = nullptr;
    QPointer<QVariantAnimation> m_arrowAnimation;
};
