/*
 * Drives the focus-image frame, a paged strip of pictures with dots under it, inside a real
 * window, with a stub service serving the banner pictures. Each test builds a frame with make() or
 * a constructor, then checks the dots, the page views, the timed turns and what a tap reports.
 * Turns are observed three ways: through restingPages(), which counts the strip's end-of-scroll
 * signals, through isTurnPending(), and through the frame's own timer. The delegate and the
 * selection callback both write into listener.events, so one list records the order in which they
 * ran.
 */
#include "foundation/screenkit/pagecontrol.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/pvfocusimageframe.h"
#include "foundation/screenkit/remoteimageloader.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/scrollsurface.h"
#include "support/gestures.h"
#include "support/servicetesting.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Frame size for make(); kWidth is also one page's width, so an offset of kWidth is page 1 and 2 *
// kWidth is page 2.
constexpr int kWidth = 375;
constexpr int kHeight = 55;

// The home page's way of being the delegate: it records the items it is told of.
class Listener final : public QObject, public PVFocusImageFrameDelegate
{
    Q_OBJECT

public:
    // Called by the frame on a tap; the tag tells which item was shown, e.g. "delegate:667" for
    // the second item.
    void foucusImageFrame(PVFocusImageFrame *, const PVFocusImageItem &item) override
    {
        events.append(QStringLiteral("delegate:%1").arg(item.tag()));
    }
    // Shared with the callback set in make(), so the order of delegate and callback entries is
    // kept in one list.
    QStringList events;
};

class FocusImageFrameTest : public StubServiceTest
{
protected:
    void SetUp() override
    {
        StubServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        // Drops pictures cached by earlier tests, so every frame starts on its placeholders and
        // loads from the stub.
        RemoteImageLoader::shared().clearMemory();
        window.show();
    }

    // Items as the home page makes them: title "title1", the advertisement's address, 666 + i.
    QList<PVFocusImageItem> items(int count) const
    {
        // The stub's advertisement banners.
        QList<PVFocusImageItem> list;
        for (int i = 0; i < count; ++i) {
            // i % 3 + 1 cycles through ad_1 to ad_3, so a fourth item would reuse ad_1.
            const QUrl banner = sharedStub().url(QStringLiteral("images/ad_%1.png").arg(i % 3 + 1));
            // Tags start at 666: item 0 is 666 and item 1 is 667.
            list.append(PVFocusImageItem(QStringLiteral("title1"), banner.toString(), 666 + i));
        }
        return list;
    }

    PVFocusImageFrame *make(int count)
    {
        // Parented to the window, so frames a test leaves behind go with it.
        auto *frame = new PVFocusImageFrame(QRect(0, 100, kWidth, kHeight), &listener, items(count), &window);
        // Runs after the delegate and writes into the same list, which is the order the tap test
        // expects.
        frame->setDidSelectItemBlock([this](const PVFocusImageItem &item) {
            listener.events.append(QStringLiteral("block:%1").arg(item.tag()));
        });
        frame->show();
        return frame;
    }

    // The pages the strip comes to rest on, one per finished turn.
    static QList<int> restingPages(PVFocusImageFrame *frame, int turns, int timeoutMs)
    {
        QList<int> pages;
        const QMetaObject::Connection watch = QObject::connect(
            frame->scrollView(), &ScrollSurface::scrollViewDidEndScrollingAnimation, frame,
            [&pages](ScrollSurface *strip) { pages.append(qRound(strip->contentOffset().x() / strip->width())); });
        // On timeout this returns fewer pages than asked for, and the caller's comparison then
        // fails, showing the pages seen.
        waitUntil([&] { return pages.size() >= turns; }, timeoutMs);
        // The lambda holds a reference to the local list, so the connection must not outlive this
        // call.
        QObject::disconnect(watch);
        return pages;
    }

    PhoneWindow window;
    Listener listener;
};

TEST_F(FocusImageFrameTest, TheInitialisersSetDotsPicturesAndTheFirstTurn)
{
    struct Case
    {
        const char *name;
        std::function<PVFocusImageFrame *(QWidget *)> make;
        QRect dots;
        ImageView::ContentMode mode;
    };
    const QList<PVFocusImageItem> three = items(3);
    // The dots take the bottom 20 points of the 100-high frame. By default they span the full
    // width; with 0 as the fourth argument they take the left third (100 wide), and with 1 the
    // right 90 points from x 210. The default content mode differs between the array constructor
    // and createWithFocusImageItems.
    const QList<Case> cases = {
        {"with an array",
         [&](QWidget *parent) { return new PVFocusImageFrame(QRect(0, 0, 300, 100), &listener, three, parent); },
         QRect(0, 80, 300, 20), ImageView::ContentMode::ScaleToFill},
        {"dots on the left third",
         [&](QWidget *parent) {
             return new PVFocusImageFrame(QRect(0, 0, 300, 100), &listener, 0, ImageView::ContentMode::AspectFit, three,
                                          parent);
         },
         QRect(0, 80, 100, 20), ImageView::ContentMode::AspectFit},
        {"dots on the right",
         [&](QWidget *parent) {
             return new PVFocusImageFrame(QRect(0, 0, 300, 100), &listener, 1, ImageView::ContentMode::Center, three,
                                          parent);
         },
         QRect(210, 80, 90, 20), ImageView::ContentMode::Center},
        {"items as a list",
         [&](QWidget *parent) {
             return PVFocusImageFrame::createWithFocusImageItems(QRect(0, 0, 300, 100), &listener,
                                                                 {three.at(0), three.at(1), three.at(2)}, parent);
         },
         QRect(0, 80, 300, 20), ImageView::ContentMode::AspectFill},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PVFocusImageFrame *frame = c.make(&window);
        EXPECT_EQ(frame->pageControl()->geometry(), c.dots);
        EXPECT_EQ(frame->pageControl()->numberOfPages(), 3);
        EXPECT_EQ(frame->imgContentMode(), c.mode);
        EXPECT_DOUBLE_EQ(frame->switchTimeInterval(), 5.0);
        EXPECT_TRUE(frame->autoScrolling());
        EXPECT_TRUE(frame->isTurnPending()) << "the first turn is due 5 s later";
        // Three 300-wide pages side by side make 900; the height is the frame's 100 less the 20
        // taken by the dots.
        EXPECT_EQ(frame->scrollView()->contentSize(), QSizeF(900, 80));
        ASSERT_EQ(frame->imageViews().size(), 3);
        for (int i = 0; i < 3; ++i) {
            RZImageView *page = frame->imageViews().at(i);
            EXPECT_EQ(page->geometry(), QRect(i * 300, 0, 300, 100));
            EXPECT_EQ(page->cornerRadius(), 0);
            EXPECT_EQ(page->contentMode(), c.mode);
        }
        // Deleted here so the next case's frame does not sit on top of this one.
        delete frame;
    }
}

TEST_F(FocusImageFrameTest, PagesTurnOnAndBackToTheFirst)
{
    PVFocusImageFrame *frame = make(3);
    // Each picture shows its own; until it arrives, the drawn placeholder.
    ASSERT_TRUE(waitUntil([&] {
        const QList<RZImageView *> pages = frame->imageViews();
        return std::none_of(pages.cbegin(), pages.cend(), [](RZImageView *page) { return page->isLoading(); });
    }));
    saveGallery(&window, QStringLiteral("focus_image_frame"));
    frame->setSwitchTimeInterval(0.4);
    frame->setAutoScrolling(true);
    // With a 0.4 s interval, three turns take about 1.2 s; the third goes back to page 0 instead
    // of onward.
    EXPECT_EQ(restingPages(frame, 3, 5000), (QList<int>{1, 2, 0}));
    EXPECT_EQ(frame->pageControl()->currentPage(), 0);

    frame->setAutoScrolling(false);
    EXPECT_FALSE(frame->isTurnPending());
    // Longer than the 0.4 s interval, so a turn still scheduled would have moved the strip.
    QTest::qWait(600);
    EXPECT_EQ(frame->scrollView()->contentOffset(), QPointF(0, 0));
}

TEST_F(FocusImageFrameTest, OneItemHasNoDotsAndStaysPut)
{
    PVFocusImageFrame *frame = make(1);
    EXPECT_FALSE(frame->pageControl()->isVisible());
    frame->setSwitchTimeInterval(0.1);
    frame->setAutoScrolling(true);
    QSignalSpy scrolled(frame->scrollView(), &ScrollSurface::scrollViewDidScroll);
    // About four 0.1 s intervals pass; with one page, each turn lands on offset 0 and so emits no
    // scroll.
    QTest::qWait(450);
    EXPECT_EQ(frame->scrollView()->contentOffset(), QPointF(0, 0));
    EXPECT_TRUE(scrolled.isEmpty()) << "the turn to the strip's width is a turn to the start";
    EXPECT_TRUE(frame->isTurnPending());
}

TEST_F(FocusImageFrameTest, ATapOnTheDotsMovesAndSchedulesTheNextTurn)
{
    PVFocusImageFrame *frame = make(3);
    frame->setSwitchTimeInterval(0.5);
    frame->setAutoScrolling(false);
    ASSERT_FALSE(frame->isTurnPending());

    // A tap right of the current dot: page 1, and one more turn although turning is off.
    PageControl *dots = frame->pageControl();
    // A point near the right end of the dots, to the right of the current dot on page 0.
    QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(kWidth - 10, 10));
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_TRUE(frame->isTurnPending());
    // First the tap's own move to page 1, then the single turn it scheduled, to page 2, within the
    // 0.5 s interval.
    EXPECT_EQ(restingPages(frame, 2, 3000), (QList<int>{1, 2})) << "the tapped page, then the scheduled turn";
    EXPECT_FALSE(frame->isTurnPending()) << "turning is off: no turn after that one";

    // With turning on, a tap starts the wait for the next turn again.
    frame->setAutoScrolling(true);
    // The frame's turn timer, found as its direct QTimer child so its remaining time can be read.
    QTimer *turn = frame->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(turn);
    // Well into the wait for a turn, on the last page (a busy machine may have let a turn or
    // two go by first).
    ASSERT_TRUE(waitUntil([&] { return turn->isActive() && turn->remainingTime() < 300 && dots->currentPage() == 2; }));
    // A tap left of the current dot on page 2 goes back to page 1.
    QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_GT(turn->remainingTime(), 400) << "the next turn waits a full interval from the tap";
    // Page 1 from the tap, then page 2 from the turn a full interval later.
    EXPECT_EQ(restingPages(frame, 2, 3000), (QList<int>{1, 2}));
}

TEST_F(FocusImageFrameTest, ATapReportsTheItemShownAndADragDoesNot)
{
    PVFocusImageFrame *frame = make(3);
    frame->setAutoScrolling(false);
    // Shows page 1, whose item carries tag 667.
    frame->scrollView()->setContentOffset(QPointF(kWidth, 0));
    QWidget *strip = frame->scrollView()->contentView();
    // In content-view coordinates, x of kWidth + 100 lies inside page 1.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(kWidth + 100, 20));
    EXPECT_EQ(listener.events, (QStringList{QStringLiteral("delegate:667"), QStringLiteral("block:667")}));

    listener.events.clear();
    // Moving 250 points left from page 1 carries the strip toward page 2, where it settles.
    drag(strip, QPoint(kWidth + 300, 20), QPoint(-250, 0));
    ASSERT_TRUE(waitUntil([&] { return !frame->scrollView()->isDecelerating(); }));
    EXPECT_TRUE(listener.events.isEmpty()) << "a drag is no tap";
    EXPECT_EQ(frame->scrollView()->contentOffset(), QPointF(2 * kWidth, 0)) << "the strip settles on a page";
    EXPECT_EQ(frame->pageControl()->currentPage(), 2);

    // A delegate that has gone is not told; the callback still is.
    delete frame;
    // Heap-allocated so it can be deleted while the frame still refers to it.
    auto *gone = new Listener;
    PVFocusImageFrame *second = new PVFocusImageFrame(QRect(0, 300, kWidth, kHeight), gone, items(2), &window);
    QStringList blockEvents;
    second->setDidSelectItemBlock([&](const PVFocusImageItem &item) { blockEvents.append(item.title()); });
    second->show();
    delete gone;
    // x 50 lies on the first page; every item is titled "title1".
    QTest::mouseClick(second->scrollView()->contentView(), Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(blockEvents, QStringList{QStringLiteral("title1")});
}

TEST_F(FocusImageFrameTest, ItemsWithAPictureAtHandShowIt)
{
    QPixmap green(QSize(20, 20));
    green.fill(Qt::green);
    const QList<PVFocusImageItem> list = {PVFocusImageItem(QStringLiteral("a"), green, 1),
                                          PVFocusImageItem::itemWithTitle(QStringLiteral("b"), QPixmap(), 2)};
    PVFocusImageFrame frame(QRect(0, 0, 200, 60), nullptr, list, &window);
    // A matching cache key means the view holds the given pixmap itself.
    EXPECT_EQ(frame.imageViews().at(0)->image().cacheKey(), green.cacheKey());
    EXPECT_FALSE(frame.imageViews().at(0)->isLoading());
    EXPECT_FALSE(frame.imageViews().at(1)->image().isNull()) << "no picture and no address: the placeholder";
    // The drawn placeholder is 320 x 55 regardless of the frame's 200 x 60 size.
    EXPECT_EQ(frame.imageViews().at(1)->image().deviceIndependentSize(), QSizeF(320, 55));
}

} // namespace

#include "test_focusimageframe.moc"
