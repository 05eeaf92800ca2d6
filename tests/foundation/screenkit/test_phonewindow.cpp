/*
 * Checks the phone window and screens through what they show: a configured screen size sets the
 * window size and a new view controller's geometry. Switching the root replaces only the root,
 * keeps overlays above it and deletes the old root later. A load hook runs once.
 */
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/viewcontroller.h"
#include "platform/config.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

TEST(PhoneWindowTest, SizeFollowsTheConfiguredScreen)
{
    Config::instance().setOverride(QLatin1String(Config::ScreenSize), "320x568");
    PhoneWindow window;
    EXPECT_EQ(window.size(), QSize(320, 568));
    ViewController screen;
    EXPECT_EQ(screen.geometry(), QRect(0, 0, 320, 568));
    // Clearing the overrides restores the default screen for the tests that follow, and the check
    // after it shows the override is really gone.
    Config::instance().clearOverrides();
    EXPECT_EQ(mainScreenBounds(), QRect(0, 0, 375, 667));
}

TEST(PhoneWindowTest, RootSwitchClearsOnlyTheRootLayer)
{
    PhoneWindow window;
    window.show();
    // QPointer turns null once its widget is destroyed, so the deferred deletion of the old root
    // can be watched without a dangling pointer.
    QPointer<QWidget> first = new ViewController;
    window.setRootViewController(first);
    QPointer<QWidget> overlay = new QWidget;
    window.addOverlay(overlay);
    QPointer<QWidget> second = new ViewController;
    window.setRootViewController(second);

    EXPECT_EQ(window.rootViewController(), second.data());
    EXPECT_TRUE(first) << "deleted only once control returns to the event loop";
    EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->parentWidget(), &window);
    EXPECT_EQ(second->geometry(), window.rect());
    // Overlays stay above the root layer.
    EXPECT_EQ(window.childAt(10, 10), overlay.data());
}

TEST(ViewControllerTest, ViewDidLoadRunsOnce)
{
    struct Counting : ViewController
    {
        int loads = 0;
        void viewDidLoad() override { ++loads; }
    } screen;
    screen.loadViewIfNeeded();
    screen.loadViewIfNeeded();
    EXPECT_EQ(screen.loads, 1);
    EXPECT_TRUE(screen.isViewLoaded());
}

} // namespace
