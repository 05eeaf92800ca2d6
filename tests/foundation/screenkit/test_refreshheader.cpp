/*
 * Drives the pull-to-refresh header and the load-more footer with simulated drags, flicks and
 * direct offset changes, then checks state, insets, offsets, labels and timing. ListScreen wires a
 * header to a TableView: scroll and drag-end signals go to the header, and the header asks the
 * screen whether it is loading and when it last updated. The thresholds the cases rely on are
 * these: a drag past 65 points turns the header to Pulling, and letting go from 60 points triggers
 * a refresh. A loading header keeps a 60-point top inset, and a footer keeps 65 at the bottom.
 */
#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/qvrefreshfooter.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/tableview.h"
#include "support/gestures.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// A list screen with a refresh header, wired as the screens wire it: the header hears the
// list's scrolling and letting go, and asks the screen whether it is loading.
struct ListScreen : TableViewDataSource, QVRefreshHeaderDelegate
{
    explicit ListScreen(int rows = 5, QSize size = {375, 667}) : rows(rows)
    {
        list = std::make_unique<TableView>();
        list->resize(size);
        list->setDataSource(this);
        // The frame starts 200 points above the content origin, one header height, so its bottom
        // edge meets the top row; true selects header mode, and footer cases pass false.
        header = new QVRefreshHeader(QRectF(0, -200, size.width(), 200), list.get(), true);
        header->setDelegate(this);
        // The list is the connection context, so both lambdas disconnect when the list is
        // destroyed; the drag-end lambda drops the signal's second argument.
        QObject::connect(list.get(), &ScrollSurface::scrollViewDidScroll, list.get(),
                         [this](ScrollSurface *s) { header->zelRefreshScrollViewDidScroll(s); });
        QObject::connect(list.get(), &ScrollSurface::scrollViewDidEndDragging, list.get(),
                         [this](ScrollSurface *s, bool) { header->zelRefreshScrollViewDidEndDragging(s); });
        list->show();
    }

    int numberOfRowsInSection(TableView *, int) override { return rows; }
    TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &path) override
    {
        auto *cell = new TableViewCell;
        cell->textLabel()->setText(QStringLiteral("任务 %1").arg(path.row + 1));
        return cell;
    }
    // Setting loading mirrors an owner that starts its load when triggered, so later pulls see a
    // loading owner.
    void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *) override
    {
        ++triggers;
        loading = true;
    }
    bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *) override { return loading; }
    QDateTime zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *) override { return lastUpdated; }

    // Holds the content pulled to offset y (the list is short: past either edge the content
    // follows the pointer at half speed), in one move after the claim.
    std::unique_ptr<Finger> pullTo(qreal y)
    {
        // The first 10-point move only claims the drag, so the content stays put. The second move
        // goes twice the wanted distance because the content follows at half speed. For y = -70
        // the finger moves 10 and then 140 points down, and the offset ends at -70.
        auto finger = std::make_unique<Finger>(list->viewport(), QPoint(187, 300));
        const int sign = y < 0 ? 1 : -1;
        finger->moveBy({0, 10 * sign});
        finger->moveBy({0, int(-2 * y)});
        return finger;
    }
    // Settled means no spring-back or fling is still running.
    bool settled() const { return !list->isDecelerating(); }

    int rows;
    std::unique_ptr<TableView> list;
    QVRefreshHeader *header = nullptr;
    int triggers = 0;
    bool loading = false;
    QDateTime lastUpdated;
};

TEST(RefreshHeaderTest, StartsNormalAboveTheContent)
{
    ListScreen screen;
    EXPECT_EQ(screen.header->state(), QVRefreshHeader::Normal);
    // The header is a child of the viewport, not of the list, so it scrolls with the content.
    EXPECT_EQ(screen.header->parentWidget(), screen.list->viewport());
    EXPECT_EQ(screen.header->geometry(), QRect(0, -200, 375, 200));
    EXPECT_TRUE(screen.header->isArrowVisible());
    EXPECT_FALSE(screen.header->isRefreshOKVisible());
    EXPECT_TRUE(screen.header->lastUpdatedLabel()->text().isEmpty());
    // Both labels sit near the header's bottom edge, the part a pull reveals first.
    EXPECT_EQ(screen.header->statusLabel()->geometry(), QRect(0, 152, 375, 20));
    EXPECT_EQ(screen.header->lastUpdatedLabel()->geometry(), QRect(0, 170, 375, 20));
    screen.list->setContentOffset({0, -80});
    // The offset of -80 moves the frame from -200 to -120.
    EXPECT_EQ(screen.header->geometry(), QRect(0, -120, 375, 200)) << "moves with the content";
}

TEST(RefreshHeaderTest, StateFollowsThePullWhileDragging)
{
    using S = QVRefreshHeader::State;
    struct Case
    {
        const char *name;
        S from;
        qreal y;
        bool dragging;
        bool ownerLoading;
        S to;
    };
    const Case cases[] = {
        {"turns past 65", S::Normal, -70, true, false, S::Pulling},
        {"not yet past 65", S::Normal, -64, true, false, S::Normal},
        {"back under 65", S::Pulling, -50, true, false, S::Normal},
        {"stays turned", S::Pulling, -70, true, false, S::Pulling},
        {"pushed up past the top stays turned", S::Pulling, 20, true, false, S::Pulling},
        {"not without a drag", S::Normal, -70, false, false, S::Normal},
        {"not while the owner loads", S::Normal, -70, true, true, S::Normal},
        {"nor back while the owner loads", S::Pulling, -50, true, true, S::Pulling},
        {"loading stays loading", S::Loading, -70, true, false, S::Loading},
    };
    // Each case builds a fresh screen, so state and triggers never carry over from the previous
    // case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListScreen screen;
        screen.header->setState(c.from);
        screen.loading = c.ownerLoading;
        std::unique_ptr<Finger> finger;
        // Setting the offset without a finger still fires a scroll, but with no drag in progress,
        // which is why "not without a drag" stays Normal.
        if (c.dragging)
            finger = screen.pullTo(c.y);
        else
            screen.list->setContentOffset({0, c.y});
        EXPECT_EQ(screen.list->contentOffset().y(), c.y);
        EXPECT_EQ(screen.header->state(), c.to);
        if (c.to == S::Pulling && c.from != S::Pulling) {
            // The arrow turns by animation, so the test polls until it reaches 180 degrees.
            EXPECT_TRUE(waitUntil([&] { return screen.header->arrowRotation() == 180; }));
        }
        if (!finger)
            continue;
        finger->lift();
        // Letting go from 60 points on triggers, whatever the state, unless the owner loads.
        EXPECT_EQ(screen.triggers, c.y <= -60 && !c.ownerLoading ? 1 : 0);
    }
}

// While loading, a scroll sets the top inset to the pulled distance, capped at 60 and never
// negative. So -80 gives 60, -30 gives 30, and 0 or 120 give 0. A footer also keeps its 65-point
// bottom inset.
TEST(RefreshHeaderTest, LoadingGapFollowsTheContent)
{
    struct Case
    {
        bool isHeader;
        qreal y;
        QMarginsF inset;
    };
    const Case cases[] = {
        {true, -80, {0, 60, 0, 0}}, {true, -60, {0, 60, 0, 0}},   {true, -30, {0, 30, 0, 0}}, {true, 0, {0, 0, 0, 0}},
        {true, 120, {0, 0, 0, 0}},  {false, -30, {0, 30, 0, 65}}, {false, 50, {0, 0, 0, 65}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.isHeader ? "header" : "footer") << " at " << c.y);
        ScrollSurface list;
        list.resize(375, 667);
        list.show();
        // A bare ScrollSurface with no delegate and no signal wiring: the scroll handler is called
        // by hand after each offset change.
        auto *header = new QVRefreshHeader(QRectF(0, -200, 375, 200), &list, c.isHeader);
        header->setState(QVRefreshHeader::Loading);
        list.setContentOffset({0, c.y});
        header->zelRefreshScrollViewDidScroll(&list);
        EXPECT_EQ(list.contentInset(), c.inset);
    }
}

TEST(RefreshHeaderTest, LettingGo)
{
    struct Case
    {
        const char *name;
        qreal y;
        bool ownerLoading;
        int triggers;
        int state;
        qreal restsAt;
    };
    // Resting at -60 means the content sits at the edge of the 60-point gap; without a refresh it
    // springs back to 0.
    const Case cases[] = {
        {"past the turn", -70, false, 1, QVRefreshHeader::Loading, -60},
        {"before the turn yet past 60", -62, false, 1, QVRefreshHeader::Loading, -60},
        {"short of 60", -50, false, 0, QVRefreshHeader::Normal, 0},
        {"owner already loading", -70, true, 0, QVRefreshHeader::Normal, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListScreen screen;
        screen.loading = c.ownerLoading;
        auto finger = screen.pullTo(c.y);
        // Read before lifting, because entering Loading hides the arrow.
        const qreal turnedBefore = screen.header->arrowRotation();
        finger->lift();
        EXPECT_EQ(screen.triggers, c.triggers);
        EXPECT_EQ(screen.header->state(), c.state);
        // Offsets are compared only after the spring-back ends, since until then they move every
        // frame.
        ASSERT_TRUE(waitUntil([&] { return screen.settled(); }));
        EXPECT_NEAR(screen.list->contentOffset().y(), c.restsAt, 0.5);
        if (c.state == QVRefreshHeader::Loading) {
            EXPECT_EQ(screen.list->contentInset(), QMarginsF(0, 60, 0, 0));
            EXPECT_EQ(screen.header->statusLabel()->text(), QStringLiteral("加载中..."));
            EXPECT_TRUE(screen.header->activityView()->isAnimating());
            EXPECT_FALSE(screen.header->isArrowVisible());
            if (c.y > -65) {
                EXPECT_EQ(turnedBefore, 0) << "the arrow never turned";
            }
        }
    }
}

TEST(RefreshHeaderTest, FinishingClosesTheGapAndShowsTheUpdateTime)
{
    // The second pass repeats the finish call to show a duplicate neither restarts nor lengthens
    // the close.
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "finished twice" : "finished once");
        ListScreen screen;
        screen.lastUpdated = QDateTime(QDate(2023, 12, 13), QTime(15, 45, 10));
        screen.pullTo(-70)->lift();
        ASSERT_TRUE(waitUntil([&] { return screen.settled(); }));
        // Cleared by hand because the trigger had set loading, as an owner would before reporting
        // it is done.
        screen.loading = false;
        QElapsedTimer clock;
        clock.start();
        screen.header->zelRefreshScrollViewDataSourceDidFinishedLoading(screen.list.get());
        if (twice)
            screen.header->zelRefreshScrollViewDataSourceDidFinishedLoading(screen.list.get());
        // Looked at within the gap's 0.3 s; a busy machine may bring the look later, when only
        // the time it takes to close is left to check.
        QTest::qWait(200);
        const int stateInTheGap = screen.header->state();
        const qreal insetInTheGap = screen.list->contentInset().top();
        // The in-gap checks run only when the look really landed inside the 0.3 s hold.
        if (clock.elapsed() < 300) {
            EXPECT_EQ(stateInTheGap, QVRefreshHeader::Loading) << "the gap stays 0.3 s";
            EXPECT_EQ(insetInTheGap, 60);
        }
        ASSERT_TRUE(waitUntil([&] { return screen.header->state() == QVRefreshHeader::Normal; }));
        // 550 ms covers the 0.3 s hold plus the time the gap takes to close.
        EXPECT_GE(clock.elapsed(), 550);
        EXPECT_EQ(screen.list->contentInset(), QMarginsF());
        EXPECT_EQ(screen.list->contentOffset(), QPointF(0, 0));
        // 15:45:10 shows as 03:45:10 with the afternoon marker, in 12-hour form.
        EXPECT_EQ(screen.header->lastUpdatedLabel()->text(), QStringLiteral("最后更新: 12/13 下午 03:45:10"));
        EXPECT_TRUE(screen.header->statusLabel()->text().isEmpty());
        EXPECT_TRUE(screen.header->isArrowVisible());
        // Still Normal 400 ms later, so a duplicate finish scheduled no second transition.
        QTest::qWait(400);
        EXPECT_EQ(screen.header->state(), QVRefreshHeader::Normal);
    }
}

TEST(RefreshHeaderTest, DateLineUsesChineseMarkersAndTwelveHours)
{
    const struct
    {
        QTime time;
        const char *expected;
    } cases[] = {
        {QTime(0, 5, 0), "最后更新: 01/02 上午 12:05:00"},
        {QTime(9, 30, 15), "最后更新: 01/02 上午 09:30:15"},
        {QTime(12, 0, 0), "最后更新: 01/02 下午 12:00:00"},
        {QTime(23, 59, 59), "最后更新: 01/02 下午 11:59:59"},
    };
    ListScreen screen;
    for (const auto &c : cases) {
        screen.lastUpdated = QDateTime(QDate(2024, 1, 2), c.time);
        screen.header->refreshLastUpdatedDate();
        EXPECT_EQ(screen.header->lastUpdatedLabel()->text(), QString::fromUtf8(c.expected));
    }
    // An invalid date leaves the line empty.
    screen.lastUpdated = QDateTime();
    screen.header->refreshLastUpdatedDate();
    EXPECT_TRUE(screen.header->lastUpdatedLabel()->text().isEmpty()) << "no date, no line";
}

TEST(RefreshHeaderTest, FirstDragDropsABottomInset)
{
    // Forty rows are taller than the viewport, so the upward drag scrolls the list instead of
    // pulling past the end.
    ListScreen screen(40);
    // The 30-point bottom inset is dropped on the first drag, after the 10-point claim and a
    // 5-point move.
    screen.list->setContentInset({0, 0, 0, 30});
    auto finger = std::make_unique<Finger>(screen.list->viewport(), QPoint(187, 300));
    finger->moveBy({0, -10});
    finger->moveBy({0, -5});
    EXPECT_EQ(screen.list->contentInset(), QMarginsF());
    finger->lift();
}

TEST(RefreshHeaderTest, AutomaticRefreshOpensTheGapWithoutMovingTheContent)
{
    ListScreen screen;
    screen.loading = true; // the owner started its load itself
    // The owner is already loading, so the header opens the gap without calling the trigger and
    // without scrolling the content.
    screen.header->zelAutoRefreshWhenFirstStepIn();
    EXPECT_EQ(screen.header->state(), QVRefreshHeader::Loading);
    ASSERT_TRUE(waitUntil([&] { return screen.list->contentInset().top() == 60; }));
    EXPECT_EQ(screen.list->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(screen.triggers, 0);
}

// A loopback reply comes back within milliseconds, so the gap may start to close while the
// content still springs back from the pull, or while a finger holds the list again: each
// scroll then reports a content above the top edge, which must not open the gap once more.
TEST(RefreshHeaderTest, GapClosesWhileTheContentStillMoves)
{
    enum class During { SpringBack, Drag };
    struct Case
    {
        const char *name;
        During during;
    };
    const Case cases[] = {
        {"spring back from a long pull", During::SpringBack},
        {"a finger holding the list", During::Drag},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListScreen screen(3);
        // From 150 points the spring needs more than half a second of its own time to reach
        // the gap, and a busy machine only slows it: the close, 0.3 s away, finds it moving.
        screen.pullTo(-150)->lift();
        ASSERT_EQ(screen.header->state(), QVRefreshHeader::Loading);
        std::unique_ptr<Finger> finger;
        // In the Drag case the list first settles, then a finger claims it and pulls 20 points
        // further down.
        if (c.during == During::Drag) {
            ASSERT_TRUE(waitUntil([&] { return screen.settled(); }));
            finger = std::make_unique<Finger>(screen.list->viewport(), QPoint(187, 300));
            finger->moveBy({0, 10});
            finger->moveBy({0, 20});
        }
        // A precondition: if the list were already still, the case would not test a close during
        // motion.
        ASSERT_TRUE(screen.list->isDragging() || screen.list->isDecelerating());
        screen.loading = false;
        screen.header->zelRefreshScrollViewDataSourceDidFinishedLoading(screen.list.get());
        if (finger) {
            // The gap must close while the finger still holds the list, not only after release.
            ASSERT_TRUE(waitUntil([&] { return screen.list->contentInset().top() == 0; }));
            // Still held: the list follows the finger for a while before it lets go.
            finger->moveBy({0, -4});
            finger->moveBy({0, -4});
            finger->lift();
        }
        // The list must end at (0,0) with no inset and one trigger in all, so a scroll above the
        // top during the close never reopens the gap or triggers again.
        ASSERT_TRUE(waitUntil([&] { return screen.header->state() == QVRefreshHeader::Normal; }));
        EXPECT_TRUE(waitUntil([&] {
            return screen.settled() && screen.list->contentInset() == QMarginsF()
                   && screen.list->contentOffset() == screen.list->minimumContentOffset();
        })) << "offset "
            << screen.list->contentOffset().y() << ", top inset " << screen.list->contentInset().top();
        EXPECT_EQ(screen.list->contentOffset(), QPointF(0, 0));
        EXPECT_EQ(screen.triggers, 1);
    }
}

TEST(RefreshHeaderTest, AQuickFlickGoesNoFurtherThanTheFingerTookIt)
{
    struct Case
    {
        const char *name;
        int rows;
        int pull;
        bool refreshes;
    };
    const Case cases[] = {
        {"short list, long flick", 3, 160, true},
        {"long list, long flick", 40, 160, true},
        {"flick short of the gap", 40, 90, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ListScreen screen(c.rows);
        // A 160-point flick from y 200 on a short and a long list, and a 90-point flick that
        // should fall short of the gap.
        const FlickTrace trace = flick(screen.list.get(), {187, 200}, {0, c.pull});
        // The throw may carry the content past the release point only as far as the 60-point gap.
        // Released at -40, it may reach no further than -60.5; released at -80, no further than
        // -80.5.
        EXPECT_GE(trace.furthest, std::min(trace.releasedAt, -60.0) - 0.5)
            << "let go at " << trace.releasedAt << ", thrown on to " << trace.furthest;
        ASSERT_TRUE(trace.rested);
        EXPECT_EQ(screen.triggers, c.refreshes ? 1 : 0);
        EXPECT_NEAR(screen.list->contentOffset().y(), c.refreshes ? -60 : 0, 0.5);
    }
}

TEST(RefreshHeaderTest, GapClosesEvenWhenTheHeaderIsGone)
{
    ListScreen screen;
    screen.pullTo(-70)->lift();
    ASSERT_TRUE(waitUntil([&] { return screen.settled(); }));
    screen.header->zelRefreshScrollViewDataSourceDidFinishedLoading(screen.list.get());
    delete screen.header;
    screen.header = nullptr;
    // The wiring lambdas dereference screen.header, so every list connection is cut before any
    // further scroll arrives.
    QObject::disconnect(screen.list.get(), nullptr, nullptr, nullptr);
    // The close started before the deletion still runs to the end without the header.
    EXPECT_TRUE(waitUntil([&] { return screen.list->contentInset() == QMarginsF(); }));
    EXPECT_TRUE(waitUntil([&] { return screen.list->contentOffset() == QPointF(0, 0); }));
}

TEST(RefreshHeaderTest, FooterModePullsUpPastTheEnd)
{
    struct Owner : QVRefreshHeaderDelegate
    {
        int triggers = 0;
        void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *) override { ++triggers; }
        bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *) override { return false; }
    } owner;
    ScrollSurface list;
    list.resize(375, 300);
    list.setContentSize({375, 1000});
    list.show();
    auto *footer = new QVRefreshHeader(QRectF(0, 1000, 375, 200), &list, false);
    footer->setDelegate(&owner);
    // The scroll signal goes straight to the slot here, and only drag-end needs a lambda.
    QObject::connect(&list, &ScrollSurface::scrollViewDidScroll, footer,
                     &QVRefreshHeader::zelRefreshScrollViewDidScroll);
    QObject::connect(&list, &ScrollSurface::scrollViewDidEndDragging, footer,
                     [footer](ScrollSurface *s) { footer->zelRefreshScrollViewDidEndDragging(s); });
    // In footer mode the status label sits near the top of the frame, 17 points down, where a pull
    // up reveals it first.
    EXPECT_EQ(footer->statusLabel()->y(), 17);
    // 700 is the content height of 1000 minus the viewport's 300, so the last row meets the bottom
    // edge.
    list.setContentOffset({0, 700});
    Finger finger(list.viewport(), {187, 250});
    finger.moveBy({0, -10});
    // 160 pointer points at half speed move the content 80 points, so the offset reaches 780.
    finger.moveBy({0, -160}); // 80 points past the end
    EXPECT_EQ(list.contentOffset().y(), 780);
    EXPECT_EQ(footer->state(), QVRefreshHeader::Pulling);
    finger.lift();
    EXPECT_EQ(owner.triggers, 1);
    EXPECT_EQ(footer->state(), QVRefreshHeader::Loading);
    ASSERT_TRUE(waitUntil([&] { return !list.isDecelerating(); }));
    EXPECT_EQ(list.contentInset().bottom(), 65);
    // At rest the content stays 65 points past the end, at 700 + 65 = 765, held by the bottom
    // inset.
    EXPECT_NEAR(list.contentOffset().y(), 765, 0.5);
}

TEST(RefreshHeaderTest, Gallery)
{
    struct Step
    {
        const char *name;
        int state;
        qreal y;
    };
    const Step steps[] = {
        {"refresh-header-normal", QVRefreshHeader::Normal, -50},
        {"refresh-header-pulling", QVRefreshHeader::Pulling, -80},
        {"refresh-header-loading", QVRefreshHeader::Loading, -60},
        {"refresh-header-done", QVRefreshHeader::Done, -60},
    };
    for (const Step &step : steps) {
        ListScreen screen(8);
        screen.lastUpdated = QDateTime(QDate(2023, 12, 13), QTime(15, 45, 10));
        screen.header->refreshLastUpdatedDate();
        // Done is reached by way of Loading, not set straight from Normal.
        if (step.state == QVRefreshHeader::Done)
            screen.header->setState(QVRefreshHeader::Loading);
        screen.header->setState(step.state);
        screen.list->setContentOffset({0, step.y});
        // The 250 ms wait lets the arrow and spinner animations settle before the capture.
        QTest::qWait(250);
        saveGallery(screen.list.get(), QString::fromLatin1(step.name));
    }

    QWidget strip;
    strip.resize(320, 150);
    strip.setStyleSheet(QStringLiteral("background: rgb(120, 120, 120)"));
    for (int state = 0; state < 3; ++state) {
        // Three footers are stacked 50 points apart, one per state from 0 to 2.
        auto *footer = new QVRefreshFooter(QRect(0, state * 50, 320, 50), &strip);
        footer->setState(state);
        EXPECT_EQ(footer->state(), state);
        EXPECT_FALSE(footer->noMoreView()->isVisible());
    }
    strip.show();
    saveGallery(&strip, QStringLiteral("refresh-footer-states"));
}

TEST(RefreshFooterTest, StatesShowTheirTexts)
{
    const struct
    {
        int state;
        const char *text;
        bool spinning;
    } cases[] = {
        {QVRefreshFooter::PullUp, "使劲儿上拉...", false},
        {QVRefreshFooter::LoadingMore, "正在加载...", true},
        {QVRefreshFooter::AllLoaded, "已全部加载", false},
    };
    QVRefreshFooter footer(QRect(0, 0, 320, 44));
    footer.show();
    EXPECT_EQ(footer.state(), QVRefreshFooter::PullUp);
    // A 20-point spinner centred at x 100 starts at 90, and (44 - 20) / 2 gives its y of 12.
    EXPECT_EQ(footer.actor()->geometry(), QRect(90, 12, 20, 20)) << "centred at x 100";
    EXPECT_EQ(footer.loadMoreLabel()->x(), footer.actor()->geometry().right() + 1);
    EXPECT_EQ(footer.loadMoreLabel()->geometry().right(), 319);
    for (const auto &c : cases) {
        footer.setState(c.state);
        EXPECT_EQ(footer.loadMoreLabel()->text(), QString::fromUtf8(c.text));
        // The spinner shows only while loading more.
        EXPECT_EQ(footer.actor()->isVisible(), c.spinning);
        EXPECT_FALSE(footer.noMoreView()->isVisible());
    }
}

} // namespace
