#pragma once

#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/pvfocusimageitem.h"
#include "foundation/screenkit/weakdelegate.h"

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>
#include <initializer_list>

class PageControl;
class PVFocusImageFrame;
class QTimer;
class RZImageView;
class ScrollSurface;

class PVFocusImageFrameDelegate
{
public:
    virtual ~PVFocusImageFrameDelegate() = default;
    virtual void foucusImageFrame(PVFocusImageFrame *imageFrame, const PVFocusImageItem &item) = 0;
};

// The advertisement banner: one remote picture per page on a paging strip, turning to the next
// page every switchTimeInterval seconds and from the last back to the first, with page dots and
// a tap on the page shown reported to the delegate and the callback.
//
// Object names for tests: "focusScrollView", "focusPageControl", "focusImageView<i>".
class PVFocusImageFrame : public QWidget
{
    Q_OBJECT

public:
    using DidSelectItemBlock = std::function<void(const PVFocusImageItem &item)>;

    // Where the page dots sit along the bottom 20 points.
    enum PageControlLocation { PageControlLeft = 0, PageControlRight = 1, PageControlFullWidth = 2 };

    // Dots across the full width, pictures stretched to the page.
    PVFocusImageFrame(const QRect &frame, PVFocusImageFrameDelegate *delegate, const QList<PVFocusImageItem> &items,
                      QWidget *parent = nullptr);
    PVFocusImageFrame(const QRect &frame, PVFocusImageFrameDelegate *delegate, int pagecontrolLocation,
                      ImageView::ContentMode imCcontentMode, const QList<PVFocusImageItem> &items,
                      QWidget *parent = nullptr);
    // Dots across the full width, pictures covering the page.
    static PVFocusImageFrame *createWithFocusImageItems(const QRect &frame, PVFocusImageFrameDelegate *delegate,
                                                        std::initializer_list<PVFocusImageItem> items,
                                                        QWidget *parent = nullptr);
    ~PVFocusImageFrame() override;

    // Not owned; a delegate that is an object is forgotten when it goes.
    PVFocusImageFrameDelegate *delegate() const;
    void setDelegate(PVFocusImageFrameDelegate *delegate);
    DidSelectItemBlock didSelectItemBlock() const { return m_didSelectItemBlock; }
    void setDidSelectItemBlock(DidSelectItemBlock block) { m_didSelectItemBlock = std::move(block); }

    QList<PVFocusImageItem> items() const { return m_items; }
    int pagecontrolLocation() const { return m_pagecontrolLocation; }
    ImageView::ContentMode imgContentMode() const { return m_imgContentMode; }
    ScrollSurface *scrollView() const { return m_scrollView; }
    PageControl *pageControl() const { return m_pageControl; }
    QList<RZImageView *> imageViews() const { return m_imageViews; }

    // Takes effect from the next scheduled turn.
    double switchTimeInterval() const { return m_switchTimeInterval; }
    void setSwitchTimeInterval(double seconds) { m_switchTimeInterval = seconds; }
    bool autoScrolling() const { return m_autoScrolling; }
    // Cancels the pending turn and, when on, schedules the next after switchTimeInterval.
    void setAutoScrolling(bool autoScrolling);
    bool isTurnPending() const;

    // The timed turn: one page on, or back to the first after the last.
    void switchFocusImageItems();
    // Scrolls, animated, to the page at x, or to the first page when x lies past the strip.
    void moveToTargetPosition(qreal x);
    // Scrolls to the page and schedules the next turn, automatic turning or not.
    void moveToTargetPage(int page);

    // The strip's and the dots' callbacks.
    void scrollViewDidScroll(ScrollSurface *scrollView);
    void pageControlTapped();
    void singleTapGestureRecognizer();

private:
    void setupViews(const QRect &frame);
    void scheduleTurn();
    void cancelTurn();

    QList<PVFocusImageItem> m_items;
    WeakDelegate<PVFocusImageFrameDelegate> m_delegate;
    DidSelectItemBlock m_didSelectItemBlock;
    int m_pagecontrolLocation = PageControlFullWidth;
    ImageView::ContentMode m_imgContentMode = ImageView::ContentMode::ScaleToFill;
    double m_switchTimeInterval = 5.0;
    bool m_autoScrolling = false;
    ScrollSurface *m_scrollView = nullptr;
    PageControl *m_pageControl = nullptr;
    QList<RZImageView *> m_imageViews;
    QTimer *m_turnTimer = nullptr;
};
