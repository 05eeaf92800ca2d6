/*
 * Exercises ScrollSurface through its setters and through mouse and wheel input sent to its
 * viewport, checking the resting offset range, drag claiming, rubber-banding, gliding, paging,
 * nested surfaces and animated moves. Reports connects to the surface's signals so each test can
 * compare their exact order. makeSurface gives every case a fresh, shown surface of 200 by 300
 * unless told otherwise. Offsets are asserted exactly where the arithmetic is fixed and bounded
 * where a glide decides them, and waitUntil lets timed settling finish before the end state is
 * read.
 */
#include "foundation/screenkit/scrollsurface.h"
#include "support/gestures.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// Records what the surface reports, in order.
struct Reports
{
    // Counts scrollViewDidScroll, which fires on every step, and logs the other four signals as
    // short tags, so a whole gesture reads as a list such as "begin", "end+glide", "stopped".
    // Using the surface as the context object ties each connection to the surface's lifetime.
    explicit Reports(ScrollSurface *surface)
    {
        QObject::connect(surface, &ScrollSurface::scrollViewDidScroll, surface, [this] { ++scrolls; });
        QObject::connect(surface, &ScrollSurface::scrollViewWillBeginDragging, surface,
                         [this] { events << QStringLiteral("begin"); });
        QObject::connect(surface, &ScrollSurface::scrollViewDidEndDragging, surface,
                         [this](ScrollSurface *, bool decelerate) {
                             events << QString::fromLatin1(decelerate ? "end+glide" : "end");
                         });
        QObject::connect(surface, &ScrollSurface::scrollViewDidEndDecelerating, surface,
                         [this] { events << QStringLiteral("stopped"); });
        QObject::connect(surface, &ScrollSurface::scrollViewDidEndScrollingAnimation, surface,
                         [this] { events << QStringLiteral("animated"); });
    }
    int scrolls = 0;
    QStringList events;
};

// The surface is shown before it is returned so that QTest input sent to its viewport is
// delivered.
std::unique_ptr<ScrollSurface> makeSurface(QSizeF content, QSize bounds = {200, 300})
{
    auto surface = std::make_unique<ScrollSurface>();
    surface->resize(bounds);
    surface->setContentSize(content);
    surface->show();
    return surface;
}

TEST(ScrollSurfaceTest, RestingRangeFollowsContentAndInsets)
{
    struct Case
    {
        const char *name;
        QSizeF content;
        QMarginsF inset;
        QPointF min;
        QPointF max;
        bool vertical;
        bool horizontal;
    };
    // With a 300-point-high view, a tall list ranges from 0 to 1000 − 300 = 700. A top inset of 60
    // lowers the minimum to −60, and a bottom inset of 65 raises the maximum to 765. Content of
    // 250 plus insets of 30 and 30 gives 310 > 300, so it scrolls from −30 to 250 + 30 − 300 =
    // −20. The 600-wide pager in a 200-wide view ranges from 0 to 400 sideways. Where the content
    // fits, the maximum equals the minimum.
    const Case cases[] = {
        {"tall list", {200, 1000}, {}, {0, 0}, {0, 700}, true, false},
        {"short list", {200, 100}, {}, {0, 0}, {0, 0}, false, false},
        {"refresh gap open", {200, 1000}, {0, 60, 0, 0}, {0, -60}, {0, 700}, true, false},
        {"gap on a short list", {200, 100}, {0, 60, 0, 0}, {0, -60}, {0, -60}, false, false},
        {"bottom inset", {200, 1000}, {0, 0, 0, 65}, {0, 0}, {0, 765}, true, false},
        {"insets alone overflow", {200, 250}, {0, 30, 0, 30}, {0, -30}, {0, -20}, true, false},
        {"pager of three", {600, 250}, {}, {0, 0}, {400, 0}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = makeSurface(c.content);
        surface->setContentInset(c.inset);
        EXPECT_EQ(surface->minimumContentOffset(), c.min);
        EXPECT_EQ(surface->maximumContentOffset(), c.max);
        EXPECT_EQ(surface->scrollsVertically(), c.vertical);
        EXPECT_EQ(surface->scrollsHorizontally(), c.horizontal);
    }
}

TEST(ScrollSurfaceTest, InsetChangesAtRestMoveTheContentIntoRange)
{
    struct Case
    {
        const char *name;
        QPointF offset;
        QMarginsF from;
        QMarginsF to;
        QPointF expected;
    };
    // Each case sets the offset under the first inset, then swaps the inset. −60 falls below the
    // new minimum 0 and 765 passes the new maximum 700, so both are pulled in. Offsets already
    // inside, or a newly lowered minimum, leave the content where it is.
    const Case cases[] = {
        {"gap closes", {0, -60}, {0, 60, 0, 0}, {}, {0, 0}},
        {"gap opens: no move", {0, 0}, {}, {0, 60, 0, 0}, {0, 0}},
        {"bottom inset removed at the end", {0, 765}, {0, 0, 0, 65}, {}, {0, 700}},
        {"inside either way", {0, 300}, {0, 60, 0, 0}, {}, {0, 300}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = makeSurface({200, 1000});
        surface->setContentInset(c.from);
        surface->setContentOffset(c.offset);
        surface->setContentInset(c.to);
        EXPECT_EQ(surface->contentOffset(), c.expected);
    }
}

TEST(ScrollSurfaceTest, HeldButtonDragMovesTheContentAndReportsInOrder)
{
    auto surface = makeSurface({200, 1000});
    Reports reports(surface.get());
    QWidget *viewport = surface->viewport();

    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 250));
    // A 5-point move stays under the claim distance, so the surface does not yet take the gesture.
    QTest::mouseMove(viewport, QPoint(100, 245), 16);
    EXPECT_FALSE(surface->isDragging()) << "5 points is not a drag yet";
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 0));
    // At 10 points from the press the drag is claimed.
    QTest::mouseMove(viewport, QPoint(100, 240), 16);
    EXPECT_TRUE(surface->isDragging());
    QTest::mouseMove(viewport, QPoint(100, 100), 16);
    // Only movement after the claim scrolls: from 240 to 100 is 140, not the full 150 from the
    // press.
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 140));
    // The content view moves opposite to the offset.
    EXPECT_EQ(surface->contentView()->pos(), QPoint(0, -140));
    // The 200 ms pause before release leaves no speed, so the surface reports "end" without a
    // glide.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 100), 200);

    EXPECT_FALSE(surface->isDragging());
    EXPECT_FALSE(surface->isDecelerating());
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 140));
    EXPECT_EQ(reports.events, QStringList({"begin", "end"}));
    EXPECT_GE(reports.scrolls, 1);
}

TEST(ScrollSurfaceTest, PullPastTheTopStretchesAndSpringsBack)
{
    // Content 100 high in a 300-point view has no range, but alwaysBounceVertical still lets it be
    // pulled.
    auto surface = makeSurface({200, 100});
    surface->setAlwaysBounceVertical(true);
    Reports reports(surface.get());

    QWidget *viewport = surface->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(viewport, QPoint(100, 60), 16);
    // Of the 150-point pull the claim takes 10, and the remaining 140 count half, giving −70.
    QTest::mouseMove(viewport, QPoint(100, 200), 16);
    // Past the edge the content follows at half speed.
    EXPECT_EQ(surface->contentOffset(), QPointF(0, -70));
    // Released outside the resting range, the surface reports a glide, which is the spring back.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 200), 200);
    EXPECT_EQ(reports.events, QStringList({"begin", "end+glide"}));
    EXPECT_TRUE(surface->isDecelerating());

    ASSERT_TRUE(waitUntil([&] { return reports.events.contains("stopped"); }));
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 0));
    EXPECT_FALSE(surface->isDecelerating());
    // The spring-back ends with a single "stopped".
    EXPECT_EQ(reports.events.count("stopped"), 1);
}

TEST(ScrollSurfaceTest, GapOpenedOnLetGoIsWhereTheContentComesToRest)
{
    auto surface = makeSurface({200, 100});
    surface->setAlwaysBounceVertical(true);
    // The gap opens inside the end-of-drag handler, while the content is still pulled out to −80.
    QObject::connect(surface.get(), &ScrollSurface::scrollViewDidEndDragging, surface.get(),
                     [](ScrollSurface *s, bool) {
                         s->setContentInset({0, 60, 0, 0});
                     });
    // Of a 170-point pull, 10 go to the claim and 160 count half, giving −80, which is beyond the
    // new minimum of −60.
    drag(surface->viewport(), {100, 50}, {0, 170});
    EXPECT_EQ(surface->contentOffset(), QPointF(0, -80)) << "not moved by the inset while bouncing";
    ASSERT_TRUE(waitUntil([&] { return !surface->isDecelerating(); }));
    // The spring-back settles on the new minimum −60, not on 0.
    EXPECT_EQ(surface->contentOffset(), QPointF(0, -60));
}

TEST(ScrollSurfaceTest, QuickReleaseGlidesOnAndStopsInsideTheRange)
{
    auto surface = makeSurface({200, 3000});
    Reports reports(surface.get());
    // Eight quick steps of 30 points and a release 16 ms after the last move keep the finger's
    // speed up.
    drag(surface->viewport(), {100, 280}, {0, -240}, 8, 16, 16);
    const qreal released = surface->contentOffset().y();
    // The 240 points moved, minus the 10-point claim.
    EXPECT_EQ(released, 230);
    EXPECT_EQ(reports.events, QStringList({"begin", "end+glide"}));
    ASSERT_TRUE(waitUntil([&] { return reports.events.contains("stopped"); }));
    // The glide carries the content more than 100 points further, and the maximum of 2700 still
    // bounds it.
    EXPECT_GT(surface->contentOffset().y(), released + 100);
    EXPECT_LE(surface->contentOffset().y(), surface->maximumContentOffset().y());
}

TEST(ScrollSurfaceTest, ADragCancelsThePressedChild)
{
    struct Case
    {
        const char *name;
        QPoint move;
        bool clicks;
        bool scrolls;
    };
    // Each move is made in two halves, and after the first half the button must already be up if
    // the surface has claimed the press. The 6-point tremble stays under the claim distance
    // throughout, while the vertical and diagonal drags pass it within their first half. Content
    // as wide as the view leaves only vertical scrolling, so the diagonal case still changes the
    // offset.
    const Case cases[] = {
        {"still", {0, 0}, true, false},
        {"trembling below the claim distance", {0, 6}, true, false},
        {"vertical drag", {0, -40}, false, true},
        {"diagonal drag", {-15, -25}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto surface = makeSurface({200, 1000});
        auto *button = new QPushButton(QStringLiteral("tap"), surface->contentView());
        button->setGeometry(20, 100, 160, 100);
        button->show();
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

        Finger finger(button, {80, 50});
        EXPECT_TRUE(button->isDown());
        finger.moveBy(c.move / 2);
        EXPECT_EQ(button->isDown(), c.clicks) << "a claimed press lets the button go at once";
        finger.moveBy(c.move - c.move / 2);
        finger.lift();
        // A claimed press ends with no click, even though the finger lifts over the button.
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(surface->contentOffset() != QPointF(0, 0), c.scrolls);
    }
}

TEST(ScrollSurfaceTest, DragAcrossAListGoesToTheEnclosingPager)
{
    struct Case
    {
        const char *name;
        QPoint delta;
        QPointF pagerOffsetWhileDragging;
        QPointF listOffset;
    };
    // The pager is 600 wide in a 200-wide view, and the list inside it scrolls only vertically.
    // The axis the move mostly follows decides which surface takes it. Sideways moves go to the
    // pager, which lands at about 60, the 70-point move less the part spent claiming it. The
    // upward move goes to the list.
    const Case cases[] = {
        {"sideways", {-70, 5}, {60, 0}, {0, 0}},
        {"mostly sideways", {-70, -30}, {60, 0}, {0, 0}},
        {"up", {5, -70}, {0, 0}, {0, 60}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto pager = makeSurface({600, 300});
        pager->setPagingEnabled(true);
        auto *list = new ScrollSurface(pager->contentView());
        list->setGeometry(0, 0, 200, 300);
        list->setContentSize({200, 1000});
        list->show();
        auto *label = new QLabel(QStringLiteral("row"), list->contentView());
        label->setGeometry(0, 100, 200, 44);
        label->show();

        // The press lands on a label inside the list, as a finger would.
        Finger finger(label, {100, 50});
        finger.moveBy(claimStep(c.delta));
        finger.moveBy(c.delta - claimStep(c.delta));
        // Only one surface drags at a time: the pager exactly when it is expected to move, and the
        // list exactly when it is.
        EXPECT_EQ(pager->isDragging(), c.pagerOffsetWhileDragging.x() != 0);
        EXPECT_EQ(list->isDragging(), c.listOffset.y() != 0);
        EXPECT_NEAR(pager->contentOffset().x(), c.pagerOffsetWhileDragging.x(), 1.0);
        finger.lift();
        EXPECT_NEAR(list->contentOffset().y(), c.listOffset.y(), 1.0);
        EXPECT_EQ(list->contentOffset().x(), 0);
        ASSERT_TRUE(waitUntil([&] { return !pager->isDecelerating(); }));
        // 60 is under half of a 200-point page, so the pager settles back on page 0.
        EXPECT_EQ(pager->contentOffset(), QPointF(0, 0)) << "less than half a page goes back";
    }
}

TEST(ScrollSurfaceTest, PagingSettlesOnWholePages)
{
    struct Case
    {
        const char *name;
        QPointF start;
        int drag;   // leftwards, points
        bool quick; // let go while moving
        qreal page;
    };
    // Pages are 200 wide. A drag of 130 passes half a page and one of 80 does not. A quick
    // 50-point flick still turns one page, and a quick one back returns. From the last page at 400
    // there is nowhere further to go. A quick 190-point drag advances only one page, not two.
    const Case cases[] = {
        {"more than half", {0, 0}, 130, false, 1},
        {"less than half", {0, 0}, 80, false, 0},
        {"short flick", {0, 0}, 50, true, 1},
        {"flick back", {200, 0}, -50, true, 0},
        {"never past the last page", {400, 0}, 150, false, 2},
        {"one page per drag", {0, 0}, 190, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto pager = makeSurface({600, 300});
        pager->setPagingEnabled(true);
        pager->setContentOffset(c.start);
        Reports reports(pager.get());
        // Leftward drags start near the right edge and rightward ones near the left, so the whole
        // move stays inside the 200-wide viewport.
        const QPoint from(c.drag > 0 ? 195 : 5, 150);
        // c.quick picks 16 or 200 for the final argument, which is all that separates a flick from
        // a slow let-go here.
        drag(pager->viewport(), from, {-c.drag, 0}, 4, 16, c.quick ? 16 : 200);
        ASSERT_TRUE(waitUntil([&] { return !pager->isDecelerating(); }));
        EXPECT_EQ(pager->contentOffset(), QPointF(c.page * 200, 0));
        // There is exactly one "stopped" per gesture, even when it settles on the page it started
        // from.
        EXPECT_EQ(reports.events.count("stopped"), 1);
    }
}

TEST(ScrollSurfaceTest, DirectionLockKeepsADragOnItsFirstAxis)
{
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "free");
        auto surface = makeSurface({1000, 1000});
        surface->setDirectionalLockEnabled(locked);
        // A drag of 40 left and 120 up starts mostly vertical, so when locked the sideways part is
        // dropped.
        drag(surface->viewport(), {150, 250}, {-40, -120});
        const QPointF offset = surface->contentOffset();
        EXPECT_GT(offset.y(), 100);
        if (locked)
            EXPECT_EQ(offset.x(), 0);
        else
            EXPECT_GT(offset.x(), 30);
    }
}

TEST(ScrollSurfaceTest, DisabledScrollingLeavesTheMovementToTheChild)
{
    auto surface = makeSurface({200, 1000});
    // With scrolling off, the surface never claims the press, so a 50-point move still ends in a
    // click.
    surface->setScrollEnabled(false);
    auto *button = new QPushButton(QStringLiteral("tap"), surface->contentView());
    button->setGeometry(0, 0, 200, 200);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    Finger finger(button, {100, 50});
    finger.moveBy({0, 50});
    finger.lift(16);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 0));
    EXPECT_FALSE(surface->isDragging());
}

TEST(ScrollSurfaceTest, PressOnGlidingContentOnlyStopsIt)
{
    auto surface = makeSurface({200, 5000});
    auto *button = new QPushButton(QStringLiteral("tap"), surface->contentView());
    button->setGeometry(0, 0, 200, 5000);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // The same quick release as in the glide test, over a button that fills the 5000-high content.
    drag(surface->viewport(), {100, 280}, {0, -240}, 8, 16, 16);
    ASSERT_TRUE(surface->isDecelerating());
    // Tapped once the glide is under way.
    const QPointF released = surface->contentOffset();
    // Waits until the glide has moved the content or ended; the next assertion proves it is still
    // gliding, so the tap lands mid-glide.
    ASSERT_TRUE(waitUntil([&] { return !surface->isDecelerating() || surface->contentOffset() != released; }));
    ASSERT_TRUE(surface->isDecelerating());
    QTest::mouseClick(button, Qt::LeftButton, {}, {100, 150});
    // A press during a glide stops it and does nothing else: no click.
    EXPECT_FALSE(surface->isDecelerating());
    EXPECT_EQ(clicks, 0);
    const QPointF stopped = surface->contentOffset();
    QTest::qWait(100);
    // After 100 ms the offset has not changed, so the glide did not resume.
    EXPECT_EQ(surface->contentOffset(), stopped);
    // The next tap is a tap again.
    QTest::mouseClick(button, Qt::LeftButton, {}, {100, 150}, 300);
    // Once the content has stopped, the click delivered after a 300 ms delay reaches the button
    // normally.
    EXPECT_EQ(clicks, 1);
}

TEST(ScrollSurfaceTest, WheelScrollsWithinTheRange)
{
    auto surface = makeSurface({200, 400});
    Reports reports(surface.get());
    // Sends a plain vertical wheel event and returns whether the surface accepted it; a positive
    // angle scrolls towards the top.
    auto wheel = [&](int angle) {
        QWheelEvent event(QPointF(100, 100), surface->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface->viewport(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel(120)) << "already at the top: left to an enclosing scroller";
    EXPECT_TRUE(wheel(-120));
    EXPECT_GT(surface->contentOffset().y(), 0);
    EXPECT_TRUE(wheel(-1200));
    // 400 of content in a 300-point view gives a maximum of 100, so a large step stops there.
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 100));
    ASSERT_TRUE(waitUntil([&] { return reports.events.contains("stopped"); }));
    // Wheel scrolling reports no drag events, only a single "stopped" at the end.
    EXPECT_EQ(reports.events, QStringList({"stopped"}));
}

TEST(ScrollSurfaceTest, AnimatedOffsetReportsEachStepAndTheEnd)
{
    auto surface = makeSurface({200, 1000});
    Reports reports(surface.get());
    // Animated, so the offset is still 0 on return and changes over later turns of the event loop.
    surface->setContentOffset({0, 300}, true);
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 0));
    ASSERT_TRUE(waitUntil([&] { return reports.events.contains("animated"); }));
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 300));
    // More than three scroll reports show the move went in steps rather than one jump.
    EXPECT_GT(reports.scrolls, 3);
    EXPECT_EQ(reports.events, QStringList({"animated"}));

    surface->scrollRectToVisible({0, 900, 200, 50}, false);
    // The rect's bottom at 950 is brought to the view's bottom: 950 − 300 = 650.
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 650));
    // The rect from 700 to 750 already lies inside the visible 650 to 950.
    surface->scrollRectToVisible({0, 700, 200, 50}, false);
    EXPECT_EQ(surface->contentOffset(), QPointF(0, 650)) << "already visible";
}

TEST(ScrollSurfaceTest, PinnedViewStandsAboveTheContentAndMovesWithIt)
{
    auto surface = makeSurface({200, 1000});
    auto *above = new QLabel(QStringLiteral("above"));
    // The pinned view becomes a child of the viewport, not of the content view, and in this call
    // it takes the surface's width of 200 instead of the rect's 100.
    surface->pinToContent(above, QRectF(0, -200, 100, 200), true);
    EXPECT_EQ(above->parentWidget(), surface->viewport());
    EXPECT_EQ(above->geometry(), QRect(0, -200, 200, 200));
    surface->setContentOffset({0, -80});
    // Its y follows the content: −200 minus the offset of −80 gives −120.
    EXPECT_EQ(above->geometry(), QRect(0, -120, 200, 200));
    EXPECT_TRUE(above->isVisible());
    surface->resize(250, 300);
    // Its width keeps following the surface's width after a resize.
    EXPECT_EQ(above->width(), 250);
}

} // namespace
