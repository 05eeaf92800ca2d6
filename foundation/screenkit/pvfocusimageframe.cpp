/*
 * Builds a banner carousel from three parts: a paging scroll strip holding one image view per item
 * side by side, page dots along the bottom, and a single-shot timer that advances one page per
 * interval and wraps to the first. Every programmatic turn, whether timed or from the dots, goes
 * through moveToTargetPosition, which scrolls with animation and sets the current dot. Scrolling
 * by hand updates the dot through scrollViewDidScroll. A touch that ends on the strip without
 * being cancelled becomes singleTapGestureRecognizer, which reports the page shown to the delegate
 * and then to the callback.
 */
#include "foundation/screenkit/pvfocusimageframe.h"

#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/pagecontrol.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/scrollsurface.h"

#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace {

// Height of the dot strip, which lies over the bottom of the pictures.
constexpr int kPageControlHeight = 20;

// The strip: a tap on it (a touch the strip did not claim for a drag) is the carousel's tap.
class FocusScrollView final : public ScrollSurface
{
public:
    FocusScrollView(std::function<void()> tapped, QWidget *parent) : ScrollSurface(parent), m_tapped(std::move(tapped))
    {}

protected:
    // A touch counts as a tap only if touchesCancelled does not come between its start and end,
    // and it ends inside the viewport.
    void touchesBegan(QMouseEvent *) override { m_touching = true; }
    void touchesCancelled() override { m_touching = false; }
    void touchesEnded(QMouseEvent *event) override
    {
        const bool tap =
            m_touching && viewport()->rect().contains(viewport()->mapFrom(this, event->position().toPoint()));
        m_touching = false;
        if (tap && m_tapped)
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
    bool m_touching = false;
};

// floor makes a partly scrolled page count as the one on its left: offset 450 at width 320 gives
// page 1. A zero width gives page 0.
int pageAt(qreal offset, qreal pageWidth)
{
    return pageWidth > 0 ? int(std::floor(offset / pageWidth)) : 0;
}

} // namespace

PVFocusImageFrame::PVFocusImageFrame(const QRect &frame, PVFocusImageFrameDelegate *delegate,
                                     const QList<PVFocusImageItem> &items, QWidget *parent)
    : PVFocusImageFrame(frame, delegate, PageControlFullWidth, ImageView::ContentMode::ScaleToFill, items, parent)
{}

PVFocusImageFrame::PVFocusImageFrame(const QRect &frame, PVFocusImageFrameDelegate *delegate, int pagecontrolLocation,
                                     ImageView::ContentMode imCcontentMode, const QList<PVFocusImageItem> &items,
                                     QWidget *parent)
    : QWidget(parent), m_items(items), m_pagecontrolLocation(pagecontrolLocation), m_imgContentMode(imCcontentMode)
{
    m_delegate.set(delegate);
    setGeometry(frame);
    // Single-shot, so each turn has to re-arm it. It is created before setAutoScrolling, which
    // starts it.
    m_turnTimer = new QTimer(this);
    m_turnTimer->setSingleShot(true);
    connect(m_turnTimer, &QTimer::timeout, this, &PVFocusImageFrame::switchFocusImageItems);
    setupViews(frame);
    m_switchTimeInterval = 5.0;
    // Turning starts on construction; the first turn comes after five seconds.
    setAutoScrolling(true);
}

PVFocusImageFrame *PVFocusImageFrame::createWithFocusImageItems(const QRect &frame, PVFocusImageFrameDelegate *delegate,
                                                                std::initializer_list<PVFocusImageItem> items,
                                                                QWidget *parent)
{
    // Differs from the three-argument constructor only in the content mode.
    return new PVFocusImageFrame(frame, delegate, PageControlFullWidth, ImageView::ContentMode::AspectFill,
                                 QList<PVFocusImageItem>(items), parent);
}

PVFocusImageFrame::~PVFocusImageFrame() = default;

PVFocusImageFrameDelegate *PVFocusImageFrame::delegate() const
{
    return m_delegate.get();
}

void PVFocusImageFrame::setDelegate(PVFocusImageFrameDelegate *delegate)
{
    m_delegate.set(delegate);
}

void PVFocusImageFrame::setupViews(const QRect &frame)
{
    const int w = frame.width();
    const int h = frame.height();

    m_scrollView = new FocusScrollView([this] { singleTapGestureRecognizer(); }, this);
    m_scrollView->setObjectName(QStringLiteral("focusScrollView"));
    m_scrollView->setGeometry(0, 0, w, h);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setDirectionalLockEnabled(true);
    m_scrollView->setAlwaysBounceHorizontal(true);
    connect(m_scrollView, &ScrollSurface::scrollViewDidScroll, this, &PVFocusImageFrame::scrollViewDidScroll);

    m_pageControl = new PageControl(this);
    m_pageControl->setObjectName(QStringLiteral("focusPageControl"));
    // Unknown location values fall back to full width. Left takes the first third; right takes the
    // last 30 percent, so width 320 puts the dots at x 224 with width 96.
    switch (m_pagecontrolLocation) {
    case PageControlLeft:
        m_pageControl->setGeometry(0, h - kPageControlHeight, w / 3, kPageControlHeight);
        break;
    case PageControlRight:
        m_pageControl->setGeometry(qRound(0.7 * w), h - kPageControlHeight, qRound(0.3 * w), kPageControlHeight);
        break;
    default:
        m_pageControl->setGeometry(0, h - kPageControlHeight, w, kPageControlHeight);
        break;
    }
    connect(m_pageControl, &PageControl::tapped, this, &PVFocusImageFrame::pageControlTapped);
    m_pageControl->setNumberOfPages(int(m_items.size()));
    m_pageControl->setCurrentPage(0);
    // A single item shows no dots.
    m_pageControl->setHidesForSinglePage(true);
    m_pageControl->raise();

    const QPixmap placeholder = bundleImage(QStringLiteral("focusLoading@2x"));
    for (int i = 0; i < m_items.size(); ++i) {
        const PVFocusImageItem &item = m_items.at(i);
        // Page i starts at x = i * w, so a content offset of i * w shows item i.
        auto *imageView = new RZImageView(QRect(i * w, 0, w, h), m_scrollView->contentView());
        imageView->setObjectName(QStringLiteral("focusImageView%1").arg(i));
        imageView->setCornerRadius(0);
        imageView->setContentMode(m_imgContentMode);
        // The strip takes the touches: a tap is read from it, and a drag must not be a tap.
        imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
        // An item made with a picture at hand and no address shows that picture.
        if (item.imageURL().isEmpty() && !item.image().isNull())
            imageView->setImage(item.image());
        else
            imageView->setImageWithMVURL(QUrl(item.imageURL()), placeholder);
        imageView->show();
        m_imageViews.append(imageView);
    }
    // One frame width per item, so the last page starts at (count - 1) * w.
    m_scrollView->setContentSize(QSizeF(qreal(w) * m_items.size(), h - kPageControlHeight));
}

void PVFocusImageFrame::setAutoScrolling(bool autoScrolling)
{
    m_autoScrolling = autoScrolling;
    // Cancelling first makes turning on restart the full interval rather than keep an earlier
    // deadline.
    cancelTurn();
    if (autoScrolling)
        scheduleTurn();
}

bool PVFocusImageFrame::isTurnPending() const
{
    return m_turnTimer->isActive();
}

void PVFocusImageFrame::scheduleTurn()
{
    // Seconds become rounded milliseconds, so 2.5 gives 2500; a negative interval fires at once.
    m_turnTimer->start(qMax(0, int(std::lround(m_switchTimeInterval * 1000))));
}

void PVFocusImageFrame::cancelTurn()
{
    m_turnTimer->stop();
}

void PVFocusImageFrame::switchFocusImageItems()
{
    cancelTurn();
    // A page is not pulled from under a finger that is dragging the strip.
    if (!m_scrollView->isDragging())
        moveToTargetPosition(m_scrollView->contentOffset().x() + m_scrollView->width());
    // The next turn is scheduled even when this one was skipped for a drag.
    if (m_autoScrolling)
        scheduleTurn();
}

void PVFocusImageFrame::moveToTargetPosition(qreal x)
{
    // Example: with 3 pages of 320, offset 640 plus 320 is 960, which is not below the content
    // width of 960, so the strip returns to 0.
    const qreal target = x >= m_scrollView->contentSize().width() ? 0 : x;
    m_scrollView->setContentOffset(QPointF(target, 0), true);
    // The dot is set to the target at once rather than after the animated scroll.
    m_pageControl->setCurrentPage(pageAt(target, m_scrollView->width()));
}

void PVFocusImageFrame::moveToTargetPage(int page)
{
    cancelTurn();
    moveToTargetPosition(qreal(page) * m_scrollView->width());
    // Re-armed even when auto-scrolling is off.
    scheduleTurn();
}

void PVFocusImageFrame::pageControlTapped()
{
    // Scrolls to whatever page the dots report as current after the tap.
    moveToTargetPage(m_pageControl->currentPage());
}

void PVFocusImageFrame::scrollViewDidScroll(ScrollSurface *scrollView)
{
    m_pageControl->setCurrentPage(pageAt(scrollView->contentOffset().x(), scrollView->width()));
}

void PVFocusImageFrame::singleTapGestureRecognizer()
{
    const int page = pageAt(m_scrollView->contentOffset().x(), m_scrollView->width());
    // A bounce can put the offset before the first page or past the last, giving a page with no
    // item.
    if (page < 0 || page >= m_items.size())
        return;
    // A copy, so the item stays valid if the delegate changes or destroys the frame.
    const PVFocusImageItem item = m_items.at(page);
    // Either may take the carousel away; the callback is kept for the second call.
    const DidSelectItemBlock block = m_didSelectItemBlock;
    // The delegate is told first, then the callback.
    if (PVFocusImageFrameDelegate *delegate = m_delegate.get())
        delegate->foucusImageFrame(this, item);
    if (block)
        block(item);
}
