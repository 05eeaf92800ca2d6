/*
 * Tests four small views placed under a root screen widget in a PhoneWindow. It checks where a
 * BadgeView sits relative to its target and how it follows the target's bar, and how PageControl
 * taps step pages. It also checks how PickerView columns turn by drag, tap and wheel, and when
 * ActivityIndicatorView is visible. Several tests end by passing the finished window or control to
 * saveGallery.
 */
#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/badgeview.h"
#include "foundation/screenkit/pagecontrol.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/pickerview.h"
#include "foundation/screenkit/statebutton.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

class SmallViewsTest : public ::testing::Test
{
protected:
    // Each test builds its views under screen, which the window holds as its root.
    void SetUp() override
    {
        screen = new QWidget;
        screen->setAutoFillBackground(true);
        window.setRootViewController(screen);
        window.show();
    }

    PhoneWindow window;
    QWidget *screen = nullptr;
};

TEST_F(SmallViewsTest, BadgeSitsOnItsAlignmentPointAndFollowsItsTarget)
{
    auto *bar = new QWidget(screen);
    bar->setGeometry(0, 617, 375, 50);
    auto *item = new StateButton(bar);
    item->setGeometry(281, 0, 94, 50);
    bar->show();

    struct Case
    {
        BadgeView::Alignment alignment;
        QPointF adjustment;
        QPointF centre; // in the screen, for a badge of the standard height
    };
    // The item spans x 281 to 375 and the bar spans y 617 to 667, so the item's centre is (328,
    // 642). TopCenter plus (20, 10) gives (348, 627). TopLeft is the item's corner. BottomRight
    // plus (−3, −4) gives (372, 663). Center is the item's centre.
    const QList<Case> cases = {
        // The tab bar's badge: 20 points right of the item's centre, top 2 points above it.
        {BadgeView::Alignment::TopCenter, {20, 10}, {281 + 47 + 20, 617 + 10}},
        {BadgeView::Alignment::TopLeft, {0, 0}, {281, 617}},
        {BadgeView::Alignment::BottomRight, {-3, -4}, {375 - 3, 667 - 4}},
        {BadgeView::Alignment::Center, {0, 0}, {281 + 47, 617 + 25}},
    };
    for (const Case &c : cases) {
        // The anchor is bar, yet the badge is parented to bar's parent, screen.
        BadgeView badge(item, c.alignment, bar);
        badge.setPositionAdjustment(c.adjustment);
        badge.setBadgeText(QStringLiteral("99+"));
        EXPECT_EQ(badge.parentWidget(), screen) << "a sibling of the anchor, not a child of the item";
        EXPECT_NEAR(badge.badgeFrame().center().x(), c.centre.x(), 0.01);
        EXPECT_NEAR(badge.badgeFrame().center().y(), c.centre.y(), 0.01);
    }

    BadgeView badge(item, BadgeView::Alignment::TopCenter, bar);
    badge.setPositionAdjustment({20, 10});
    EXPECT_FALSE(badge.isVisible()) << "hidden until shown";
    badge.setBadgeHidden(false);
    EXPECT_TRUE(badge.isVisible());
    // A centre 10 below the item's top, with the badge's top 2 above it, means a badge 24 high,
    // which is the height checked next.
    EXPECT_NEAR(badge.badgeFrame().top(), 617 - 2, 0.01);
    EXPECT_EQ(badge.badgeFrame().height(), BadgeView::kHeight);
    const qreal emptyWidth = badge.badgeFrame().width();
    badge.setBadgeText(QStringLiteral("150"));
    EXPECT_GT(badge.badgeFrame().width(), emptyWidth) << "wider for longer texts";
    // The bar slides away and comes back; the badge goes and comes with it.
    bar->move(0, 667);
    // Moved to y 667, the bar takes the badge with it, so the badge's top is at 665.
    EXPECT_NEAR(badge.badgeFrame().top(), 667 - 2, 0.01);
    bar->hide();
    // Hiding the bar hides the badge, and showing the bar brings the badge back.
    EXPECT_FALSE(badge.isVisible());
    bar->show();
    EXPECT_TRUE(badge.isVisible());
    bar->move(0, 617);
    saveGallery(&window, QStringLiteral("badge_on_tab_item"));
}

TEST_F(SmallViewsTest, PageControlTapsStepOnePageTowardsTheTap)
{
    auto *control = new PageControl(screen);
    control->setGeometry(0, 300, 375, 20);
    control->setNumberOfPages(3);
    control->setPageIndicatorTintColor(QColor(200, 200, 200));
    control->setCurrentPageIndicatorTintColor(QColor(234, 39, 96));
    control->show();
    QSignalSpy changed(control, &PageControl::valueChanged);
    QSignalSpy tapped(control, &PageControl::tapped);

    // The control is 375 wide. A tap right of its centre steps forward one page, and a tap left of
    // it steps back.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(control->currentPage(), 1);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(300, 10));
    EXPECT_EQ(control->currentPage(), 2);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(370, 10));
    EXPECT_EQ(control->currentPage(), 2) << "no page after the last";
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(control->currentPage(), 1);
    EXPECT_EQ(changed.size(), 3);
    // tapped fires for all four taps, but valueChanged fires only for the three that changed the
    // page.
    EXPECT_EQ(tapped.size(), 4);
    saveGallery(control, QStringLiteral("page_control"));

    control->setHidesForSinglePage(true);
    control->setNumberOfPages(1);
    // With one page and hidesForSinglePage set, the control hides, and the current page drops from
    // 2 to 0.
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(control->currentPage(), 0);
}

TEST_F(SmallViewsTest, PickerTurnsByDragTapAndWheel)
{
    auto *picker = new PickerView(screen);
    picker->setGeometry(0, 330, 375, 240);
    picker->setNumberOfComponents(3);
    picker->setRowHeight(30);
    QFont font;
    font.setPixelSize(14);
    picker->setRowFont(font);
    picker->setComponentWidth(0, 80);
    picker->setComponentWidth(1, 100);
    picker->setComponentWidth(2, 115);
    picker->setRows(0, {"北京", "广东", "浙江", "四川"});
    picker->setRows(1, {"广州", "深圳", "珠海"});
    picker->setRows(2, {"天河区", "越秀区"});
    picker->show();
    QSignalSpy selected(picker, &PickerView::didSelectRow);

    // Columns are centred as a whole: 295 points of 375.
    EXPECT_NEAR(picker->componentRect(0).left(), 40, 0.01);
    // 80 + 100 + 115 = 295 leaves 80 spare, 40 on each side, so column 2 ends at 335.
    EXPECT_NEAR(picker->componentRect(2).right(), 335, 0.01);

    // Drag column 0 up by two rows (and a bit): it settles on row 2.
    const QPoint start = picker->componentRect(0).center().toPoint();
    QTest::mousePress(picker, Qt::LeftButton, {}, start);
    for (int dy = 5; dy <= 65; dy += 10)
        QTest::mouseMove(picker, start - QPoint(0, dy));
    // 65 points up at 30 per row is just over two rows, so the column settles on row 2.
    QTest::mouseRelease(picker, Qt::LeftButton, {}, start - QPoint(0, 65));
    ASSERT_TRUE(waitUntil([&] { return selected.size() == 1; }));
    // didSelectRow carries the row first, then the component.
    EXPECT_EQ(selected.at(0), QVariantList({2, 0}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);

    // A tap on the row under the band of column 1 turns it there.
    const QPoint rowTwo = picker->rowRect(2, 1).center().toPoint();
    // The tapped row is index 2 in column 1, so the column turns until that row is under the band.
    QTest::mouseClick(picker, Qt::LeftButton, {}, rowTwo);
    ASSERT_TRUE(waitUntil([&] { return selected.size() == 2; }));
    EXPECT_EQ(selected.at(1), QVariantList({2, 1}));

    // The wheel steps one row.
    QWheelEvent wheel(picker->componentRect(2).center(), picker->mapToGlobal(picker->componentRect(2).center()), {},
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker, &wheel);
    ASSERT_TRUE(waitUntil([&] { return selected.size() == 3; }));
    // A −120 wheel step on column 2 moves it from row 0 to row 1.
    EXPECT_EQ(selected.at(2), QVariantList({1, 2}));

    // Selecting in code tells nobody; new rows keep the selection within them.
    picker->selectRow(3, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    picker->setRows(1, {"成都"});
    // Column 1 had row 2 selected; with only one row left, the selection is clamped to 0.
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    QTest::qWait(250);
    // The 250 ms wait would catch any late signal, and the count stays at three.
    EXPECT_EQ(selected.size(), 3);
    saveGallery(&window, QStringLiteral("picker_wheel"));
}

TEST_F(SmallViewsTest, ActivityIndicatorHidesWhenStopped)
{
    ActivityIndicatorView large(ActivityIndicatorView::Style::WhiteLarge, screen);
    // The large style fixes the size at 37 by 37, and the indicator starts hidden.
    EXPECT_EQ(large.size(), QSize(37, 37));
    EXPECT_FALSE(large.isVisible());
    large.startAnimating();
    EXPECT_TRUE(large.isVisible());
    EXPECT_TRUE(large.isAnimating());
    large.stopAnimating();
    EXPECT_FALSE(large.isVisible());
    large.setHidesWhenStopped(false);
    // With hidesWhenStopped off, a stopped indicator is shown.
    EXPECT_TRUE(large.isVisible());

    auto *gray = new ActivityIndicatorView(ActivityIndicatorView::Style::Gray, screen);
    gray->move(25, 100);
    gray->startAnimating();
    large.setColor(Qt::black);
    // x = (375 − 37) / 2 = 169 centres the large indicator across the window.
    large.move(169, 200);
    saveGallery(&window, QStringLiteral("activity_indicators"));
}

} // namespace
