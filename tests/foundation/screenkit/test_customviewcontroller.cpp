/*
 * Exercises CustomViewController inside a NavigationController hosted by a PhoneWindow. The tests
 * cover four behaviours: how the status bar is restored when a screen comes into view, when
 * backToPreView pops and when it only dismisses the overlay, the usuaBlock completion hand-over,
 * and which thread each dispatch queue runs on. The fixture shows the window, wraps a root screen
 * in a navigation controller and runs one appearance cycle by hand. Each push is unanimated, and
 * settled() polls until no transition is running, so assertions that rely on appearance side
 * effects come after it. A final gallery test assembles a sample form screen from the kit's
 * widgets, types into it and saves its picture.
 */
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/util/fonts.h"
#include "platform/dispatch.h"
#include "platform/platformrecorder.h"
#include "platform/statusbar.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThread>

namespace {

// The smallest concrete subclass; the object name only tells screens apart in failure output.
class PlainScreen : public CustomViewController
{
public:
    explicit PlainScreen(const QString &name) { setObjectName(name); }
};

class CustomViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.show();
        root = new PlainScreen(QStringLiteral("root"));
        navigation = new NavigationController(root);
        window.setRootViewController(navigation);
        // Drives one appear cycle by hand, with no animation, so the root already counts as shown
        // before any test pushes onto it.
        navigation->beginAppearanceTransition(true, false);
        navigation->endAppearanceTransition();
    }

    // Pushes without animation and hands back the screen; appearance effects of the push are only
    // certain after settled().
    PlainScreen *push(const QString &name)
    {
        auto *screen = new PlainScreen(name);
        navigation->pushViewController(screen, false);
        return screen;
    }

    bool settled()
    {
        // Returns false if waitUntil gives up, so callers ASSERT on it and stop instead of
        // checking a stack that is still mid-transition.
        return waitUntil([&] { return !navigation->isTransitioning(); });
    }

    PhoneWindow window;
    PlainScreen *root = nullptr;
    NavigationController *navigation = nullptr;
};

TEST_F(CustomViewControllerTest, ComingIntoViewShowsAHiddenStatusBar)
{
    // Start from a hidden bar with a non-default style, and clear the recorder so only the calls
    // made by the push are counted.
    StatusBar::shared().setHidden(true);
    StatusBar::shared().setStyle(StatusBar::Style::LightContent);
    PlatformRecorder::shared().clear();
    push(QStringLiteral("first"));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(StatusBar::shared().isHidden());
    EXPECT_EQ(StatusBar::shared().style(), StatusBar::Style::Default);
    // Exactly two platform calls are expected: the style goes back to default first, then the bar
    // is revealed with the slide animation.
    const QList<PlatformCall> calls = PlatformRecorder::shared().calls(QStringLiteral("StatusBar"));
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].operation, QStringLiteral("setStyle"));
    EXPECT_EQ(calls[1].operation, QStringLiteral("setHidden"));
    EXPECT_EQ(calls[1].arguments.value(QStringLiteral("animation")).toString(), QStringLiteral("slide"));

    // While it shows, another screen changes nothing.
    push(QStringLiteral("second"));
    ASSERT_TRUE(settled());
    // The count is still two, so a bar that is already visible is neither restyled nor shown
    // again.
    EXPECT_EQ(PlatformRecorder::shared().calls(QStringLiteral("StatusBar")).size(), 2);
}

TEST_F(CustomViewControllerTest, BackToPreViewPopsOnlyWhileInAStack)
{
    // On the root: only the overlay goes.
    StatusOverlay::show();
    // With only the root in the stack there is nothing to pop, but the overlay is still dismissed.
    root->backToPreView();
    EXPECT_FALSE(StatusOverlay::isShowing());
    EXPECT_EQ(navigation->viewControllers().size(), 1);

    PlainScreen *middle = push(QStringLiteral("middle"));
    PlainScreen *top = push(QStringLiteral("top"));
    ASSERT_TRUE(settled());
    top->backToPreView();
    ASSERT_TRUE(settled());
    // Only the top screen is removed; the screen below it and the root stay in order.
    EXPECT_EQ(navigation->viewControllers(), QList<ViewController *>({root, middle}));

    // A reply that reaches the popped screen later (it still exists this turn) pops nothing.
    PlainScreen *late = push(QStringLiteral("late"));
    ASSERT_TRUE(settled());
    // The guard proves the popped screen is still alive after the unanimated pop, so the next call
    // reaches a real object that is no longer in the stack.
    QPointer<PlainScreen> lateGuard(late);
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(lateGuard);
    late->backToPreView();
    ASSERT_TRUE(settled());
    // The stack is unchanged: a screen that is not on top must not pop the screen that now is.
    EXPECT_EQ(navigation->viewControllers(), QList<ViewController *>({root, middle}));

    // A screen outside any stack only dismisses the overlay.
    PlainScreen loose(QStringLiteral("loose"));
    // The loose screen lives on the stack frame and belongs to no navigation controller.
    StatusOverlay::show();
    loose.backToPreView();
    EXPECT_FALSE(StatusOverlay::isShowing());
}

TEST_F(CustomViewControllerTest, CompletionHandOver)
{
    PlainScreen *child = push(QStringLiteral("child"));
    // A fresh screen has no completion set.
    EXPECT_FALSE(child->usuaBlock());
    int done = 0;
    child->handleAUsuaBlock([&] { ++done; });
    // Handing over an empty function is ignored, unlike setUsuaBlock below, which does clear it.
    child->handleAUsuaBlock({});
    ASSERT_TRUE(child->usuaBlock()) << "a missing callback keeps the earlier one";
    // Calling the stored block runs the first callback exactly once.
    child->usuaBlock()();
    EXPECT_EQ(done, 1);
    // setUsuaBlock with an empty function replaces the block, so the screen ends with none.
    child->setUsuaBlock({});
    EXPECT_FALSE(child->usuaBlock());
}

TEST_F(CustomViewControllerTest, QueuesRunWorkWhereTheySay)
{
    QThread *globalThread = nullptr;
    QThread *mainThread = nullptr;
    CustomViewController::getGlobalQueue().async([&] { globalThread = QThread::currentThread(); });
    CustomViewController::getMainQueue().async([&] { mainThread = QThread::currentThread(); });
    // The main-queue block runs on this same thread, so it can only run while waitUntil yields to
    // the event loop.
    ASSERT_TRUE(waitUntil([&] { return globalThread && mainThread; }));
    // Global-queue work runs off the calling thread, while main-queue work runs back on it.
    EXPECT_NE(globalThread, QThread::currentThread());
    EXPECT_EQ(mainThread, QThread::currentThread());
}

// A form screen built from the kit's pieces, as the login and binding screens build theirs.
class SampleFormScreen : public CustomViewController
{
public:
    void viewDidLoad() override
    {
        // The base class setup runs before any child widget is added.
        CustomViewController::viewDidLoad();
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(242, 242, 242));
        setPalette(p);
        // A white strip ten points high across the top; child widgets paint their palette's Window
        // colour only with autoFillBackground on.
        auto *strip = new QWidget(this);
        strip->setGeometry(0, 0, width(), 10);
        strip->setAutoFillBackground(true);
        QPalette white = strip->palette();
        white.setColor(QPalette::Window, Qt::white);
        strip->setPalette(white);
        // The bar is parented to the screen, which keeps it, so the local pointer is unused.
        auto *bar = new QVNavigationBar(QRectF(), QStringLiteral("登录"), {}, {}, {}, QStringLiteral("快速注册"), this);
        Q_UNUSED(bar)
        const QStringList placeholders = {QStringLiteral("手机号码"), QStringLiteral("密码")};
        // Two fields, 51 points apart from y 84, so at y 84 and y 135, each 40 high. The first
        // accepts digits only and the second hides its text.
        for (int i = 0; i < 2; ++i) {
            auto *field = new FormTextField(this);
            field->setGeometry(25, 84 + 51 * i, width() - 50, 40);
            field->setPlaceholderText(placeholders.at(i));
            field->setFont(systemFontOfSize(15));
            field->setBorder(1, QColor(226, 226, 226), 4);
            field->setTextMargins(10, 0, 0, 0);
            field->setClearButtonMode(FormTextField::ClearButtonMode::WhileEditing);
            field->setDigitsOnly(i == 0);
            field->setSecureTextEntry(i == 1);
        }
        // Starts disabled, so it shows the grey colour set for the Disabled state rather than the
        // pink normal one.
        auto *login = new StateButton(QStringLiteral("登录"), this);
        login->setGeometry(25, 206, width() - 50, 40);
        login->setBackgroundColor(QColor(234, 39, 96));
        login->setBackgroundColor(QColor(204, 204, 204), StateButton::State::Disabled);
        login->setCornerRadius(4);
        login->setEnabled(false);
        auto *balance = new RichTextLabel(this);
        balance->setGeometry(25, 270, width() - 50, 30);
        // Three font runs are concatenated into one markup string, and only the amount in the
        // middle is red.
        balance->setMarkup(
            RichTextLabel::fontRun(QStringLiteral("可提现金额："), QStringLiteral("HelveticaNeue-Light"), 15, 0x5b5b5b)
            + RichTextLabel::fontRun(QStringLiteral("0.00"), QStringLiteral("HelveticaNeue-Light"), 15, 0xff0000)
            + RichTextLabel::fontRun(QStringLiteral("金币"), QStringLiteral("HelveticaNeue-Light"), 15, 0x5b5b5b));
    }
};

TEST(CustomViewControllerGallery, FormScreen)
{
    PhoneWindow window;
    window.show();
    window.activateWindow();
    // The window must be active, otherwise the mouse click below would not give the field focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *screen = new SampleFormScreen;
    auto *navigation = new NavigationController(screen);
    window.setRootViewController(navigation);
    navigation->beginAppearanceTransition(true, false);
    navigation->endAppearanceTransition();
    // The first FormTextField child is the digits-only phone field, so every typed character
    // passes its filter.
    auto *field = screen->findChild<FormTextField *>();
    ASSERT_TRUE(field);
    QTest::mouseClick(field, Qt::LeftButton);
    // Clicking is enough to begin editing.
    ASSERT_TRUE(field->isEditing());
    QTest::keyClicks(field, QStringLiteral("1380013800"));
    EXPECT_EQ(field->text(), QStringLiteral("1380013800"));
    // Saves the whole window as a reference picture.
    saveGallery(&window, QStringLiteral("sample_form_screen"));
}

} // namespace
