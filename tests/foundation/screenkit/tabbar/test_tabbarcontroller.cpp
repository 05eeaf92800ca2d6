/*
 * Tests the tab bar controller and its item widgets inside a real phone window. The fixture builds
 * four navigation stacks, each rooted in a counting Screen, hands them to a QVTabBarController and
 * makes it the window's root. Tests then drive it with real clicks, pushes, pops and drags. They
 * read the results back from selectedIndex, the scroll view's content offset, each item's selected
 * flag, the recording delegate and the bar's Move events. The item tests need no controller: they
 * grab rendered pixels and check colours, the icon gradient and the geometry returned by
 * layoutForSize.
 */
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/scrollsurface.h"
#include "foundation/screenkit/tabbar/qvtabbarcontroller.h"
#include "foundation/screenkit/tabbar/qvtabbaritem.h"
#include "support/gestures.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>

namespace {

// A screen that counts its appearance calls.
class Screen final : public ViewController
{
public:
    // The title and object name both come from name, so a failing loop can print which root it
    // was. hidesBar becomes setHidesBottomBarWhenPushed, which drives the slide tests below.
    explicit Screen(const QString &name, bool hidesBar = false)
    {
        setTitle(name);
        setObjectName(name);
        setHidesBottomBarWhenPushed(hidesBar);
    }
    // Every call is counted, and the animated flag is kept so a test can tell how the last refresh
    // was requested.
    void viewWillAppear(bool animated) override
    {
        ++willAppear;
        lastWillAppearAnimated = animated;
    }
    void viewDidAppear(bool) override { ++didAppear; }

    int willAppear = 0;
    int didAppear = 0;
    // It starts true, so EXPECT_FALSE on it can only pass after a viewWillAppear(false) call.
    bool lastWillAppearAnimated = true;
};

// Keeps each selected controller in call order. Tests compare the whole list, which proves both
// which page was reported and that it was reported exactly once.
struct RecordingControllerDelegate : QVTabBarControllerDelegate
{
    QList<ViewController *> selections;
    void tabBarController(QVTabBarController *, ViewController *selected) override { selections.append(selected); }
};

// The main interface as the application delegate builds it, as the window's root.
class TabBarControllerTest : public ::testing::Test
{
protected:
    // The window is shown before the controller becomes its root, so every appearance call counted
    // by the tests happens from setRootViewController on a visible window.
    void SetUp() override
    {
        window = std::make_unique<PhoneWindow>();
        controller = new QVTabBarController(44); // any height gives a 50-point bar
        controller->setBackgroundImageName("rz_tabbar_bg");
        controller->setIconGlossyIsHidden(true);
        controller->setDelegate(&delegate);
        // The third title ends in a space. BuildsFourPagesWithAFiftyPointBar checks that the tab
        // keeps it verbatim.
        const QStringList titles = {"主页", "任务进展", "收支明细 ", "我"};
        // Each tab uses the same image name for its normal and selected keys.
        const QStringList images = {"home", "task@2x", "Payment@2x", "infor"};
        QList<QVariantMap> items;
        QList<ViewController *> pages;
        for (int i = 0; i < 4; ++i) {
            items.append({{kTabItemInfoTitleKey, titles.at(i)},
                          {kTabItemInfoNormalImageKey, images.at(i)},
                          {kTabItemInfoSelectImageKey, images.at(i)}});
            // QPointer turns null when the object is destroyed, so a test touching a deleted
            // screen reads null rather than freed memory.
            roots.append(new Screen(titles.at(i)));
            navs.append(new NavigationController(roots.last()));
            pages.append(navs.last());
        }
        controller->setTabItemsInfo(items);
        controller->setViewControllers(pages);
        window->show();
        window->setRootViewController(controller);
    }

    QWidget *tab(int i) const { return controller->tabBar()->tabs().at(i); }
    // The click point is the centre of the item's own rect, so it lands on the item wherever the
    // bar has placed it.
    void tapTab(int i) { QTest::mouseClick(tab(i), Qt::LeftButton, {}, tab(i)->rect().center()); }
    // The offset is rounded so it can be compared with whole multiples of the width; on a
    // 375-point window, page 2 is 750.
    int pageOffset() const { return qRound(controller->scrollView()->contentOffset().x()); }
    int width() const { return window->width(); }

    std::unique_ptr<PhoneWindow> window;
    QPointer<QVTabBarController> controller;
    QList<QPointer<Screen>> roots;
    QList<QPointer<NavigationController>> navs;
    RecordingControllerDelegate delegate;
};

TEST_F(TabBarControllerTest, BuildsFourPagesWithAFiftyPointBar)
{
    EXPECT_EQ(controller->tabBarHeight(), 50u);
    // The bar hugs the bottom edge, and the pages fill the rest: four widths across, the window
    // height minus 50 down.
    EXPECT_EQ(controller->tabBar()->geometry(), QRect(0, window->height() - 50, width(), 50));
    EXPECT_EQ(controller->scrollView()->contentSize(), QSizeF(4 * width(), window->height() - 50));
    EXPECT_TRUE(controller->scrollView()->isPagingEnabled());
    EXPECT_EQ(controller->selectedIndex(), 0);
    // The index reads 0 although nothing has been selected yet, which is why the first tap on tab
    // 0 still counts as a selection.
    EXPECT_EQ(controller->selectedViewController(), nullptr);
    ASSERT_EQ(controller->tabBar()->tabs().size(), 4);
    EXPECT_TRUE(controller->tabBar()->tabs().at(0)->isTabSelected());
    EXPECT_EQ(controller->tabBar()->tabs().at(2)->tabTitle(), "收支明细 ");
    EXPECT_TRUE(controller->tabBar()->tabs().at(1)->glossyIsHidden());
    saveGallery(window.get(), "tabbar-main-interface");
}

// All four roots, not only the visible first page, get exactly one will-appear and one did-appear
// when the controller becomes root.
TEST_F(TabBarControllerTest, BecomingRootMakesEveryPagesTopScreenAppear)
{
    for (const auto &root : roots) {
        EXPECT_EQ(root->willAppear, 1) << root->title().toStdString();
        EXPECT_EQ(root->didAppear, 1) << root->title().toStdString();
    }
}

TEST_F(TabBarControllerTest, TapSelectsWithoutAnimationTellsTheDelegateAndRefreshesTheTopScreen)
{
    // The root has already appeared once during SetUp, so the check measures from here.
    const int before = roots[2]->willAppear;
    tapTab(2);
    EXPECT_EQ(controller->selectedIndex(), 2);
    EXPECT_EQ(controller->selectedViewController(), navs[2].data());
    EXPECT_EQ(pageOffset(), 2 * width());
    EXPECT_EQ(delegate.selections, (QList<ViewController *>{navs[2].data()}));
    EXPECT_EQ(roots[2]->willAppear, before + 1);
    // A tap-driven selection refreshes the top screen with animated set to false.
    EXPECT_FALSE(roots[2]->lastWillAppearAnimated);
    EXPECT_TRUE(controller->tabBar()->tabs().at(2)->isTabSelected());
    EXPECT_FALSE(controller->tabBar()->tabs().at(0)->isTabSelected());

    // The same index again changes nothing.
    controller->setSelectedIndex(2);
    // Re-selecting index 2 sends no second delegate call.
    EXPECT_EQ(delegate.selections.size(), 1);
    // Out of range: ignored.
    controller->setSelectedIndex(9);
    controller->setSelectedIndex(-1);
    EXPECT_EQ(controller->selectedIndex(), 2);
}

// The first tap on tab 0 turns the index-only state into a real selection. A second tap on the
// already selected tab then pops its stack of three back to the root, without a new selection.
TEST_F(TabBarControllerTest, FirstTapOnTabZeroSelectsThenATapPopsADeepStackToItsRoot)
{
    tapTab(0);
    EXPECT_EQ(controller->selectedViewController(), navs[0].data());
    navs[0]->pushViewController(new Screen("second"), false);
    navs[0]->pushViewController(new Screen("third"), false);
    ASSERT_EQ(navs[0]->viewControllers().size(), 3);
    EXPECT_FALSE(controller->scrollView()->isScrollEnabled()) << "no swiping away from a pushed screen";

    tapTab(0);
    // The pop may finish later, so the wait requires both a single-screen stack and no transition
    // in progress.
    EXPECT_TRUE(waitUntil([&] { return navs[0]->viewControllers().size() == 1 && !navs[0]->isTransitioning(); }));
    EXPECT_TRUE(controller->scrollView()->isScrollEnabled());
    EXPECT_EQ(delegate.selections.size(), 1) << "popping is not a new selection";
}

// Every place the bar is moved to, so a slide is seen whatever the machine's speed.
class MoveRecorder : public QObject
{
public:
    // Replacing a recorder destroys the old one, and Qt drops a destroyed object's event filter,
    // so only moves after the reset are recorded.
    explicit MoveRecorder(QWidget *watched) { watched->installEventFilter(this); }
    QList<int> xs;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Each Move event adds the bar's new x. Returning false lets the bar handle the event as
        // usual.
        if (event->type() == QEvent::Move)
            xs.append(static_cast<QWidget *>(watched)->x());
        return false;
    }
};

TEST_F(TabBarControllerTest, PushedScreenThatHidesTheBarSlidesItOutAndPopBringsItBack)
{
    tapTab(1);
    QVTabBarView *bar = controller->tabBar();
    QElapsedTimer clock;
    clock.start();
    auto recorder = std::make_unique<MoveRecorder>(bar);
    navs[1]->pushViewController(new Screen("detail", true), true);
    // Right after the animated push the bar is still visible, so hiding waits for the slide to
    // end.
    EXPECT_TRUE(bar->isVisible()) << "still on show while it slides";
    EXPECT_TRUE(waitUntil([&] { return bar->isHidden(); }));
    // The clock started before the push, so this puts a lower bound on the whole slide.
    EXPECT_GE(clock.elapsed(), 300) << "the slide takes 0.35 s";
    ASSERT_FALSE(recorder->xs.isEmpty());
    // At least one recorded x is beyond minus half the width, e.g. below -187 on a 375-point
    // window, since integer division gives -187.
    EXPECT_LT(*std::min_element(recorder->xs.cbegin(), recorder->xs.cend()), -width() / 2) << "out to the left";
    EXPECT_TRUE(controller->tabBarView()->isTabBarHidding());
    // Once hidden, the bar stands back at x 0.
    EXPECT_EQ(bar->x(), 0);
    saveGallery(window.get(), "tabbar-hidden-by-pushed-screen");

    // A fresh recorder, so that the slide-in moves are not mixed with the slide-out ones.
    recorder = std::make_unique<MoveRecorder>(bar);
    navs[1]->popViewControllerAnimated(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(waitUntil([&] { return bar->x() == 0 && !controller->tabBarView()->isTabBarHidding(); }));
    ASSERT_FALSE(recorder->xs.isEmpty());
    // The slide back starts exactly one width to the left and ends at 0.
    EXPECT_EQ(recorder->xs.first(), -width()) << "in from the left";
    EXPECT_EQ(recorder->xs.last(), 0);
}

TEST_F(TabBarControllerTest, TheFirstPushBeforeAnyTapHidesTheBarToo)
{
    // The home tab shows without a tap: its first push is the first screen the controller sees.
    QVTabBarView *bar = controller->tabBar();
    // No tab has been tapped, so this push reaches the controller while selectedViewController is
    // still null.
    navs[0]->pushViewController(new Screen("detail", true), true);
    EXPECT_TRUE(waitUntil([&] { return bar->isHidden(); }));
    navs[0]->popViewControllerAnimated(true);
    EXPECT_TRUE(waitUntil([&] { return !bar->isHidden() && bar->x() == 0; }));
}

TEST_F(TabBarControllerTest, SelectingAPageWhoseScreenHidesTheBarHidesItAtOnce)
{
    // Page 3 is not selected when the screen that hides the bar is pushed onto it.
    navs[3]->pushViewController(new Screen("settings", true), false);
    waitUntil([&] { return !navs[3]->isTransitioning(); });
    // The hiding flag is cleared and the bar reshown, so the check below sees hiding caused only
    // by the selection. It is checked at once, with no wait.
    controller->tabBarView()->setIsTabBarHidding(false);
    controller->tabBar()->show();
    controller->setSelectedIndex(3);
    EXPECT_TRUE(controller->tabBar()->isHidden());
    controller->setSelectedIndex(0);
    EXPECT_FALSE(controller->tabBar()->isHidden());
}

TEST_F(TabBarControllerTest, SwipeOnARootScreenSelectsTheNextPage)
{
    QWidget *viewport = controller->scrollView()->viewport();
    // A 250-point leftward drag in the viewport, starting at (300, 300).
    drag(viewport, QPoint(300, 300), QPoint(-250, 0));
    ASSERT_TRUE(waitUntil([&] { return controller->selectedIndex() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return pageOffset() == width(); }));
    EXPECT_EQ(delegate.selections, (QList<ViewController *>{navs[1].data()}));
    EXPECT_TRUE(controller->tabBar()->tabs().at(1)->isTabSelected());

    // A short swipe back springs back to a whole page.
    drag(viewport, QPoint(100, 300), QPoint(60, 0), 4, 16, 300);
    EXPECT_TRUE(waitUntil([&] { return !controller->scrollView()->isDecelerating(); }));
    // After deceleration the offset must be a whole page, e.g. 0 or 375 on a 375-point window,
    // never a point in between.
    EXPECT_EQ(pageOffset() % width(), 0);
}

TEST(TabBarItemLook, SelectedAndNormalStatesDrawTheirColours)
{
    QWidget host;
    // The host is one point wider than the 93-point item, the same slot width a 375-point bar
    // gives four tabs.
    host.resize(94, 50);
    auto *item = new QVTabBarItem(&host);
    item->setGeometry(0, 0, 93, 50);
    item->setTabImageWithName("home");
    item->setTabTitle("主页");
    item->setTabBarHeight(50);
    item->setGlossyIsHidden(true);
    host.show();

    auto accentPixels = [&] {
        const QImage image = item->grab().toImage();
        int accent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The test counts pinkish pixels: red above 200, green below 90, blue between 60
                // and 140. A grey has equal channels, so it can never pass both the red and the
                // green test.
                if (c.red() > 200 && c.green() < 90 && c.blue() > 60 && c.blue() < 140)
                    ++accent;
            }
        return accent;
    };
    EXPECT_EQ(accentPixels(), 0) << "a normal item is grey";
    item->setTabSelected(true);
    EXPECT_GT(accentPixels(), 50) << "a selected item is drawn in the accent colour";
    const QImage selected = item->grab().toImage();
    // Row 0 is the light grey top line; by row 3 the background is white.
    EXPECT_EQ(selected.pixelColor(selected.width() / 2, 0), QColor(242, 242, 242)) << "top line";
    EXPECT_EQ(selected.pixelColor(selected.width() / 2, 3), QColor(Qt::white));

    const QVTabBarItem::Layout layout = item->layoutForSize(QSizeF(93, 50));
    EXPECT_TRUE(layout.titleShown);
    // The content rect is inset 4 at each side, 6 at the top and 4 at the bottom: 93 - 8 = 85
    // wide, 50 - 10 = 40 high.
    EXPECT_EQ(layout.content, QRectF(4, 6, 85, 40));
    EXPECT_GT(layout.icon.width(), 0);
    // The icon must end at least 2 points above the title; the 0.01 absorbs floating-point
    // rounding.
    EXPECT_LE(layout.icon.bottom() + 2, layout.title.top() + 0.01);
    saveGallery(&host, "tabbar-item-selected");
}

// The grey of a normal item's icon runs from 156 at the icon's top to 90 at its bottom. Icons
// drawn at twice their point size once stretched it over twice the icon's height, so that the
// bottom stayed near 125.
TEST(TabBarItemLook, TheNormalIconsGradientSpansTheIconsOwnHeight)
{
    // All four images from the main interface are checked, including the two whose names carry
    // @2x.
    for (const char *name : {"home", "task@2x", "Payment@2x", "infor"}) {
        SCOPED_TRACE(name);
        QVTabBarItem item;
        item.resize(93, 50);
        item.setTabImageWithName(name);
        item.setTabTitle("主页");
        item.setTabBarHeight(50);
        item.show();
        const QRect icon = item.layoutForSize(QSizeF(93, 50)).icon.toRect();
        ASSERT_FALSE(icon.isEmpty());
        // Nothing is drawn behind a normal item, so the shape's coverage is the alpha channel.
        const QImage pixels = item.grab().toImage().convertToFormat(QImage::Format_ARGB32);

        // Row by row, the pixels the shape covers fully show the gradient's grey at that row.
        int rows = 0;
        int topmost = -1;
        int bottommost = -1;
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
            // The expected grey is sampled at the row's centre. For a 22-row icon, row 0 expects
            // 156 - 66 × 0.5 / 22 = 154.5 and row 21 expects 91.5.
            const double expected = 156 + (90 - 156) * (y - icon.top() + 0.5) / icon.height();
            bool covered = false;
            for (int x = icon.left(); x <= icon.right(); ++x) {
                const QRgb pixel = pixels.pixel(x, y);
                // Partly covered edge pixels are blended with transparency, so only fully opaque
                // ones are compared.
                if (qAlpha(pixel) < 255)
                    continue;
                // qGray weights the channels into one grey; a difference of 3 is allowed.
                EXPECT_NEAR(qGray(pixel), expected, 3) << "at " << x - icon.left() << ", " << y - icon.top();
                covered = true;
            }
            if (!covered)
                continue;
            if (topmost < 0)
                topmost = y - icon.top();
            bottommost = y - icon.top();
            ++rows;
        }
        // More than half the rows must contain a fully covered pixel, so the check cannot pass on
        // a nearly empty icon.
        EXPECT_GT(rows, icon.height() / 2);
        // The shapes reach near the icon's edges, so both ends of the gradient show.
        EXPECT_LE(topmost, 4);
        EXPECT_GE(bottommost, icon.height() - 4);
    }
}

TEST(TabBarItemLook, TitleThresholdOnALowBar)
{
    QVTabBarItem withIcon;
    withIcon.setTabImageWithName("home");
    withIcon.setTabTitle("主页");
    withIcon.setTabBarHeight(50);
    // At 30 points high, an item with an icon drops its title.
    EXPECT_FALSE(withIcon.layoutForSize(QSizeF(80, 30)).titleShown) << "an icon alone on a low bar";

    QVTabBarItem titleOnly;
    titleOnly.setTabTitle("主页");
    titleOnly.setTabBarHeight(50);
    const auto layout = titleOnly.layoutForSize(QSizeF(80, 30));
    EXPECT_TRUE(layout.titleShown) << "no icon: the title shows anyway";
    // Without an icon the title is shown, centred in the 80-point width at x 40.
    EXPECT_NEAR(layout.title.center().x(), 40, 0.5);
}

TEST(TabBarGallery, BarWithBadges)
{
    QWidget host;
    // The host is 30 points taller than the bar, which sits at y 30. That leaves room for badges,
    // which stand partly above the bar.
    host.resize(375, 80);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(242, 242, 242));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    auto *bar = new QVTabBarView(&host);
    bar->setGeometry(0, 30, 375, 50);
    QList<QVTabBarItem *> items;
    const QStringList titles = {"主页", "任务进展", "收支明细 ", "我"};
    const QStringList images = {"home", "task@2x", "Payment@2x", "infor"};
    for (int i = 0; i < 4; ++i) {
        auto *item = new QVTabBarItem;
        item->setTabTitle(titles.at(i));
        item->setTabImageWithName(images.at(i));
        item->setTabBarHeight(50);
        item->setGlossyIsHidden(true);
        items.append(item);
    }
    bar->setTabs(items);
    bar->setSelectedTab(items.at(0));
    host.show();
    // Tab 1 gets badge 3 and tab 3 gets 120, which the view tests show is displayed as "99+".
    bar->setBadgeValue(3, 1);
    bar->setBadgeValue(120, 3);
    EXPECT_FALSE(saveGallery(&host, "tabbar-with-badges").isEmpty());
}

} // namespace
