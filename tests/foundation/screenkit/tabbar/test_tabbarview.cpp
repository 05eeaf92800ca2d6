/*
 * Tests QVTabBarView on its own. BarFixture puts a bar of title-only items at y 150 in a 200-high
 * host and records tap indexes through a delegate. Layout tests compare the static layoutSlots
 * with the geometry the bar gives its live items. Badge tests drive setBadgeValue, show and hide,
 * then look up the BadgeView by index. Tap tests check that taps are reported but the selection
 * only changes through setSelectedTab.
 */
#include "foundation/screenkit/badgeview.h"
#include "foundation/screenkit/tabbar/qvtabbaritem.h"
#include "foundation/screenkit/tabbar/qvtabbarview.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

struct RecordingViewDelegate : QVTabBarViewDelegate
{
    // Every tap index in order, repeats included.
    QList<int> taps;
    void tabBar(QVTabBarView *, int index) override { taps.append(index); }
};

// A bar of n tabs in a host widget, as the tab bar controller places it.
struct BarFixture
{
    explicit BarFixture(int count, int width = 375)
    {
        host.resize(width, 200);
        bar = new QVTabBarView(&host);
        // The 150 points above the bar leave room for badges, which are placed in the host, not in
        // the bar.
        bar->setGeometry(0, 150, width, 50);
        bar->setDelegate(&delegate);
        QList<QVTabBarItem *> items;
        for (int i = 0; i < count; ++i) {
            auto *item = new QVTabBarItem;
            item->setTabTitle(QStringLiteral("标签%1").arg(i));
            item->setTabBarHeight(50);
            items.append(item);
        }
        bar->setTabs(items);
        host.show();
    }

    QWidget host;
    QVTabBarView *bar = nullptr;
    RecordingViewDelegate delegate;
};

TEST(TabBarLayout, WidthsAndGaps)
{
    struct Case
    {
        int width;
        int count;
        QList<QPair<int, int>> expected; // (x, width) per item
    };
    // Gaps are one point wide, and the spare point goes to the first item. 320/4: 320 - 3 = 317 =
    // 80 + 3 × 79, and x advances by width + 1: 0, 81, 161, 241. 375/4: 372 = 4 × 93. 320/5: 316 =
    // 64 + 4 × 63.
    const Case cases[] = {
        {320, 4, {{0, 80}, {81, 79}, {161, 79}, {241, 79}}},
        {375, 4, {{0, 93}, {94, 93}, {188, 93}, {282, 93}}},
        {320, 5, {{0, 64}, {65, 63}, {129, 63}, {193, 63}, {257, 63}}},
        {375, 1, {{0, 375}}},
    };
    for (const Case &c : cases) {
        const auto slots = QVTabBarView::layoutSlots(c.width, c.count);
        ASSERT_EQ(slots.size(), c.expected.size()) << c.width << "/" << c.count;
        for (qsizetype i = 0; i < slots.size(); ++i) {
            EXPECT_EQ(slots.at(i).x, c.expected.at(i).first) << c.width << "/" << c.count << " item " << i;
            EXPECT_EQ(slots.at(i).width, c.expected.at(i).second) << c.width << "/" << c.count << " item " << i;
        }
        // The same expectations are checked against the live items, each at y 0 and 50 high.
        BarFixture fixture(c.count, c.width);
        const auto items = fixture.bar->tabs();
        for (qsizetype i = 0; i < items.size(); ++i)
            EXPECT_EQ(items.at(i)->geometry(), QRect(c.expected.at(i).first, 0, c.expected.at(i).second, 50));
    }
    EXPECT_TRUE(QVTabBarView::layoutSlots(320, 0).isEmpty());
}

TEST(TabBarBadges, ValuesAndIndexClamping)
{
    BarFixture fixture(4);
    QVTabBarView *bar = fixture.bar;
    struct Case
    {
        long value;
        int index;
        int target;
        bool visible;
        QString text;
    };
    // The cases run in order on one bar, so state carries over. The last case hides tab 3's badge
    // but keeps the "7" set two cases earlier through the clamped index 7.
    const Case cases[] = {
        {5, 3, 3, true, "5"},       {99, 3, 3, true, "99"}, {100, 3, 3, true, "99+"},
        {12345, 0, 0, true, "99+"}, {0, 1, 1, true, ""},    {7, 7, 3, true, "7"}, // beyond the last tab: the last one
        {8, -2, 0, true, "8"},                                                    // below 0: the first one
        {-1, 3, 3, false, "7"},                                                   // hidden, the text stays
    };
    for (const Case &c : cases) {
        bar->setBadgeValue(c.value, c.index);
        BadgeView *badge = bar->getCurrentBadgeViewWithIndex(c.target);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->isVisible(), c.visible) << c.value << "@" << c.index;
        EXPECT_EQ(badge->badgeText(), c.text) << c.value << "@" << c.index;
    }
    // Hiding with -1 did not overwrite the stored 7, and the value 0 on tab 1 reads back as 0.
    EXPECT_EQ(bar->getBadgeWithIndex(3), 7);
    EXPECT_EQ(bar->getBadgeWithIndex(1), 0);
}

TEST(TabBarBadges, ShowWithoutValueIsEmptyAndStandsAboveTheBar)
{
    BarFixture fixture(4);
    QVTabBarView *bar = fixture.bar;
    bar->showBadgeWithIndex(2);
    BadgeView *badge = bar->getCurrentBadgeViewWithIndex(2);
    ASSERT_TRUE(badge->isVisible());
    EXPECT_TRUE(badge->badgeText().isEmpty());
    // The badge lives in the bar's parent: centred 20 points right of the item's centre, its
    // centre 10 points below the item's top, so part of it stands above the bar.
    EXPECT_EQ(badge->parentWidget(), &fixture.host);
    // The item's rect is translated into host coordinates by the bar's position. For tab 2 on 375
    // points it spans x 188 to 281, so the badge centre is near (254.5, 160).
    const QRect item = bar->tabs().at(2)->geometry().translated(bar->pos());
    EXPECT_NEAR(badge->geometry().center().x(), item.x() + item.width() / 2.0 + 20, 1.0);
    EXPECT_NEAR(badge->geometry().center().y(), item.top() + 10, 1.0);
    EXPECT_LT(badge->geometry().top(), bar->geometry().top());
    bar->hideBadgeWithIndex(2);
    EXPECT_FALSE(badge->isVisible());

    // Badges follow the bar when it moves.
    bar->setBadgeValue(3, 0);
    // Moving the bar 100 points left moves the badge by the same amount in the host.
    const QPoint before = bar->getCurrentBadgeViewWithIndex(0)->pos();
    bar->move(bar->x() - 100, bar->y());
    EXPECT_EQ(bar->getCurrentBadgeViewWithIndex(0)->pos(), before - QPoint(100, 0));
}

TEST(TabBarBadges, NoTabsNoEffect)
{
    QWidget host;
    QVTabBarView bar(&host);
    // With no tabs, setting and showing a badge do nothing and create no badge view.
    bar.setBadgeValue(3, 0);
    bar.showBadgeWithIndex(0);
    EXPECT_EQ(bar.getBadgeWithIndex(0), 0);
    EXPECT_EQ(bar.getCurrentBadgeViewWithIndex(0), nullptr);
}

TEST(TabBarTaps, EveryTapReachesTheDelegateWithoutChangingTheSelection)
{
    BarFixture fixture(4);
    QVTabBarView *bar = fixture.bar;
    const auto items = bar->tabs();
    bar->setSelectedTab(items.at(1));
    // Tab 1 is tapped twice while already selected, and both taps are still reported.
    for (int i : {2, 1, 1, 0}) {
        QTest::mouseClick(items.at(i), Qt::LeftButton, {}, items.at(i)->rect().center());
    }
    EXPECT_EQ(fixture.delegate.taps, (QList<int>{2, 1, 1, 0}));
    EXPECT_EQ(bar->selectedTab(), items.at(1));
    EXPECT_TRUE(items.at(1)->isTabSelected());
    // setSelectedTab clears the old item's flag when it sets the new one.
    bar->setSelectedTab(items.at(3));
    EXPECT_FALSE(items.at(1)->isTabSelected());
    EXPECT_TRUE(items.at(3)->isTabSelected());
}

} // namespace
