/*
 * Tests the static StatusOverlay API. show and its text variants set the mode and status and
 * centre the overlay in the window, and timed texts close after their delay. The dismissWith calls
 * act only on a showing overlay, touches pass through to what lies beneath, and a show requested
 * through dispatchGlobal takes effect. The overlay's state is shared by every test, so the fixture
 * dismisses it before and after each one.
 */
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "platform/dispatch.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

namespace {

class StatusOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        // Dismissed at the start as well, so nothing left showing from elsewhere carries into this
        // test.
        StatusOverlay::dismiss();
    }
    void TearDown() override { StatusOverlay::dismiss(); }

    PhoneWindow window;
};

TEST_F(StatusOverlayTest, FormsSetModeTextAndShowInTheMiddleOfTheWindow)
{
    StatusOverlay::show();
    EXPECT_TRUE(StatusOverlay::isShowing());
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Spinner);
    EXPECT_EQ(StatusOverlay::status(), QString());
    QWidget *view = StatusOverlay::view();
    // The overlay is placed as a child of the shown PhoneWindow.
    EXPECT_EQ(view->parentWidget(), &window);
    EXPECT_TRUE(view->isVisible());
    const QPoint offCentre = view->geometry().center() - window.rect().center();
    // Its centre lies within 2 points, x plus y, of the window's centre.
    EXPECT_LE(offCentre.manhattanLength(), 2);
    saveGallery(&window, QStringLiteral("status_overlay_spinner"));

    StatusOverlay::showWithStatus(QStringLiteral("加载中..."));
    EXPECT_EQ(StatusOverlay::status(), QStringLiteral("加载中..."));
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Spinner);
    saveGallery(&window, QStringLiteral("status_overlay_text"));

    // The delay is in seconds: 5 keeps the error on screen while it is saved, and the 0.1 below
    // closes after about 100 ms.
    StatusOverlay::showErrorWithStatus(QStringLiteral("您尚未连接互联网，请检查您的网络连接"), 5);
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Error);
    saveGallery(&window, QStringLiteral("status_overlay_error"));
    StatusOverlay::showSuccessWithStatus(QStringLiteral("登录成功"), 5);
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Success);
    saveGallery(&window, QStringLiteral("status_overlay_success"));

    StatusOverlay::dismiss();
    EXPECT_FALSE(StatusOverlay::isShowing());
    // It fades out, then leaves the screen.
    EXPECT_TRUE(waitUntil([&] { return !view->isVisible(); }));
}

TEST_F(StatusOverlayTest, TimedTextsCloseOnTime)
{
    // Timed from before the show, which starts the close timer: a clock started after it
    // misses however long the show took.
    QElapsedTimer clock;
    clock.start();
    StatusOverlay::showErrorWithStatus(QStringLiteral("请先填写手机号!"), 0.1);
    EXPECT_TRUE(StatusOverlay::isShowing());
    ASSERT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
    // 90 rather than 100 leaves room for timer rounding.
    EXPECT_GE(clock.elapsed(), 90);

    // A new show cancels a pending close.
    StatusOverlay::showSuccessWithStatus(QStringLiteral("好"), 0.05);
    // Showing again within the 50 ms cancels the pending close and switches back to the spinner.
    StatusOverlay::show();
    QTest::qWait(150);
    // 150 ms is three times the cancelled delay, yet the overlay still shows.
    EXPECT_TRUE(StatusOverlay::isShowing());
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Spinner);
}

TEST_F(StatusOverlayTest, EndingWithATextActsOnlyOnAShowingOverlay)
{
    // Nothing is showing: nothing happens.
    StatusOverlay::dismissWithError(QStringLiteral("网络环境不佳，请稍候重试！"), 0.05);
    EXPECT_FALSE(StatusOverlay::isShowing());
    EXPECT_NE(StatusOverlay::status(), QStringLiteral("网络环境不佳，请稍候重试！"));

    StatusOverlay::show();
    // On a showing overlay it switches to the success text at once and closes after 0.1 s.
    StatusOverlay::dismissWithSuccess(QStringLiteral("登录成功"), 0.1);
    EXPECT_TRUE(StatusOverlay::isShowing());
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Success);
    EXPECT_EQ(StatusOverlay::status(), QStringLiteral("登录成功"));
    EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
}

TEST_F(StatusOverlayTest, DefaultDelayIsNineTenthsOfASecond)
{
    StatusOverlay::show();
    QElapsedTimer clock;
    clock.start();
    // With no delay given, the overlay closes after 0.9 s.
    StatusOverlay::dismissWithSuccess(QStringLiteral("成功清理0.0M缓存"));
    // Not much later either: a timer of 1.4 s started with it finds it closed. Both wait on the
    // same event loop, so a busy machine delays them alike and the earlier one always runs first.
    bool showingAtLimit = true;
    bool limitReached = false;
    QTimer limit;
    limit.setTimerType(Qt::PreciseTimer);
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        showingAtLimit = StatusOverlay::isShowing();
        limitReached = true;
    });
    limit.start(1400);
    ASSERT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }, 10000));
    // 880 ms allows 20 ms of slack below 900.
    EXPECT_GE(clock.elapsed(), 880);
    ASSERT_TRUE(waitUntil([&] { return limitReached; }, 10000));
    // It closed before the 1.4 s timer fired, so the default delay is not much longer than 0.9 s.
    EXPECT_FALSE(showingAtLimit);
}

TEST_F(StatusOverlayTest, DoesNotBlockTouchesAndServesOtherThreads)
{
    auto *screen = new QWidget;
    window.setRootViewController(screen);
    auto *button = new StateButton(QStringLiteral("提交"), screen);
    button->setGeometry(0, 0, window.width(), window.height());
    button->show();
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });

    // The show is requested through dispatchGlobal, and the test then waits until it has taken
    // effect.
    dispatchGlobal([] { StatusOverlay::showWithStatus(QStringLiteral("头像上传中...")); });
    ASSERT_TRUE(waitUntil([] { return StatusOverlay::isShowing(); }));
    const QPoint centre = StatusOverlay::view()->geometry().center();
    // Delivered as the platform would: to what lies under the point.
    QWidget *hit = window.childAt(centre);
    EXPECT_NE(hit, StatusOverlay::view());
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, centre));
    // The click reached the full-window button beneath the overlay.
    EXPECT_EQ(clicks, 1);
}

} // namespace
