/*
 * Drives the web page screen (TWKCustemWebViewController) and QVWebView inside a window whose
 * navigation controller sits over a plain first screen, with real taps against the local stub
 * server's pages. SetUp installs a RecordingLauncher and a chat hook, so each test can read which
 * addresses went to the desktop and which numbers were handed to chat. TearDown closes the screens
 * and then resets both. pushPage blocks until the first page has loaded and the push has ended, so
 * later checks can read geometry, titles and history. QVWebViewTest reuses the fixture with its
 * own push helper, and a last stand-alone test covers the waiting-view helpers on a bare widget.
 */
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/waitingview.h"
#include "foundation/screenkit/web/qvwebview.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/screenkit/web/webviewtoolbar.h"
#include "platform/config.h"
#include "platform/launcher.h"
#include "support/modaltesting.h"
#include "support/screenfixture.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

using namespace webtest;

// A window whose root is a navigation controller over a plain first screen.
class WebPageScreenTest : public ScreenFixtureTest
{
protected:
    void SetUp() override
    {
        // The base fixture builds the window first; if that failed fatally the hooks are not
        // installed, so nothing refers to a half-built fixture.
        ScreenFixtureTest::SetUp();
        if (HasFatalFailure())
            return;
        // A fresh RecordingLauncher per test means openedUrls starts empty, which the tests that
        // count opened addresses rely on.
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        // The hook captures this, so it must be cleared in TearDown before the fixture is
        // destroyed.
        TWKCustemWebViewController::setChatWithCustomerService([this](const QString &number) { chats.append(number); });
    }
    void TearDown() override
    {
        // Screens are closed while the hooks still exist; only afterwards is the chat hook emptied
        // so no later call can reach this fixture's chats list.
        closeScreens();
        TWKCustemWebViewController::setChatWithCustomerService({});
        // A new launcher is installed again so nothing recorded by this test carries over.
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        ScreenFixtureTest::TearDown();
    }

    // Pages on this base count as service pages; tests that need an outside page use
    // foreignBase(base()) instead.
    QUrl base() const { return stub().baseUrl(); }

    // Pushes a page screen and waits until its first page is shown.
    TWKCustemWebViewController *pushPage(const QString &url, int leftButtonType = 1)
    {
        // Type 2 for leftButtonType gives the "more" image, as BarWebViewAndLook checks; the title
        // is what the navigation bar shows.
        auto *screen = new TWKCustemWebViewController(QStringLiteral("图文教程"), leftButtonType, url, true, false);
        navigation->pushViewController(screen, false);
        // EXPECT rather than ASSERT because the helper must return a value; the null check below
        // keeps a missing web view from being dereferenced.
        EXPECT_TRUE(screen->mainWeb());
        if (screen->mainWeb()) {
            EXPECT_TRUE(waitForLoad(screen->mainWeb()));
        }
        // Geometry and stack size are only stable once the push transition has ended.
        EXPECT_TRUE(waitFor([&] { return !navigation->isTransitioning(); }));
        return screen;
    }

    // Counts the root screen too, so one pushed page gives 2.
    int stackSize() const { return int(navigation->viewControllers().size()); }

    void tapBarLeft(TWKCustemWebViewController *screen)
    {
        // Clicking the real widget at its centre runs the screen's own handler, the same path a
        // user's tap takes.
        StateButton *left = screen->navigationBar()->leftButton();
        QTest::mouseClick(left, Qt::LeftButton, Qt::NoModifier, left->rect().center());
    }

    // Numbers handed to the chat hook, in the order they arrived.
    QStringList chats;
};

// ---------------------------------------------------------------------------------------------
// The look.

TEST_F(WebPageScreenTest, BarWebViewAndLook)
{
    // The body text goes in the query percent-encoded so the Chinese characters survive as one
    // parameter; it only fills the page for the screenshot.
    const QString text =
        QStringLiteral("&text=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("点击上方按钮联系客服。任务截图示例见下方。")));
    auto *screen = pushPage(
        linksPage(base(), QStringLiteral("openqq://800012345"), QStringLiteral("anchor"), QStringLiteral("联系客服"))
        + text);
    // Waiting for the link's box means the page is laid out before any geometry is read.
    ASSERT_TRUE(waitForTapBox(screen->mainWeb()));
    ASSERT_TRUE(screen->navigationBar());
    // The bar sits 10 down and is 54 high; the web view starts at 66 and is 667 - 64 = 603 high.
    EXPECT_EQ(screen->navigationBar()->geometry(), QRect(0, 10, 375, 54));
    EXPECT_EQ(screen->navigationBar()->title(), QStringLiteral("图文教程"));
    EXPECT_EQ(screen->mainWeb()->geometry(), QRect(0, 66, 375, 667 - 64));
    // Nothing has been tapped, so the taken-over mark is still clear.
    EXPECT_FALSE(screen->locationErrer());
    EXPECT_FALSE(screen->goBack()) << "no tool bar is built";
    saveGallery(window.get(), QStringLiteral("webpage_screen"));

    // The "more" variant shows the other image and behaves the same.
    auto *more = pushPage(plainPage(base(), QStringLiteral("活动")), 2);
    // Comparing the "more" image with the back image below proves the two differ, so the equality
    // at the next check means the right image was chosen.
    const QImage moreImage = bundleImage(QStringLiteral("navigationBarMore@2x")).toImage();
    ASSERT_FALSE(moreImage.isNull());
    EXPECT_EQ(more->navigationBar()->leftButton()->backgroundImage().toImage(), moreImage);
    EXPECT_NE(moreImage, bundleImage(QStringLiteral("navigationBack@2x")).toImage());
    // The screenshot is taken only once the page has drawn.
    ASSERT_TRUE(waitForDrawn(more->mainWeb()));
    saveGallery(window.get(), QStringLiteral("webpage_screen_more"));
    // The "more" button still pops: root, first screen and this one make 3, and after the tap 2
    // remain.
    tapBarLeft(more);
    EXPECT_TRUE(waitFor([&] { return stackSize() == 2 && !navigation->isTransitioning(); }));
}

// ---------------------------------------------------------------------------------------------
// The back button: through the page history first, then off the stack (or dismissed).

TEST_F(WebPageScreenTest, BackStepsThroughHistoryThenLeaves)
{
    // The link on the page titled "first" leads to a plain page titled "second", so the view gains
    // one history step.
    auto *screen = pushPage(linksPage(base(), plainPage(base(), QStringLiteral("second")), QStringLiteral("anchor"),
                                      QStringLiteral("first")));
    // QPointer turns null when the screen is deleted, so its removal can be checked without
    // touching a dangling pointer.
    QPointer<TWKCustemWebViewController> guard(screen);
    ASSERT_TRUE(waitForTapBox(screen->mainWeb()));
    tap(screen->mainWeb());
    // Page loads get 15 s; the default wait is shorter.
    ASSERT_TRUE(waitFor([&] { return screen->mainWeb()->title() == QLatin1String("second"); }, 15000));
    ASSERT_EQ(stackSize(), 2);

    // With history in the page, the left button steps back in the page and leaves the stack alone.
    tapBarLeft(screen);
    ASSERT_TRUE(waitFor([&] { return screen->mainWeb()->title() == QLatin1String("first"); }, 15000));
    EXPECT_EQ(stackSize(), 2) << "the first back goes back in the page";

    // Now the page has no history, so the same button pops the screen, leaving only the root.
    tapBarLeft(screen);
    EXPECT_TRUE(waitFor([&] { return stackSize() == 1 && !navigation->isTransitioning(); }));
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); })) << "the popped screen goes away";
}

TEST_F(WebPageScreenTest, PresentedScreenIsDismissedWhenThePageHasNoHistory)
{
    auto *screen = new TWKCustemWebViewController(QStringLiteral("通知"), 1,
                                                  plainPage(base(), QStringLiteral("notice")), true, true);
    // Marked as presented, the left button dismisses the screen instead of popping it once the
    // page has no history.
    screen->setIsPresent(true);
    root->presentViewController(screen, false);
    // pushPage is not used because the screen is presented, not pushed, so the wait here also
    // covers the web view appearing.
    ASSERT_TRUE(
        waitFor([&] { return screen->mainWeb() && screen->mainWeb()->title() == QLatin1String("notice"); }, 15000));
    ASSERT_EQ(root->presentedViewController(), screen);

    tapBarLeft(screen);
    EXPECT_TRUE(waitFor([&] { return root->presentedViewController() == nullptr; }));
    // Dismissing leaves the navigation stack with just the root.
    EXPECT_EQ(stackSize(), 1);
}

// ---------------------------------------------------------------------------------------------
// Command links.

TEST_F(WebPageScreenTest, OpenQQHandsTheNumberUnchangedAndStays)
{
    // Each way fires the same link differently: a plain click, a script, or a link inside a frame.
    for (const char *way : {"anchor", "script", "frame"}) {
        chats.clear();
        auto *screen = pushPage(linksPage(base(), QStringLiteral("openqq://800012345"), QString::fromLatin1(way)));
        // Every round pushes another screen, so the depth is read per round (2, then 3, then 4).
        const int depth = stackSize();
        const QUrl shown = screen->mainWeb()->url();
        ASSERT_TRUE(waitForTapBox(screen->mainWeb()));
        tap(screen->mainWeb());
        ASSERT_TRUE(waitFor([&] { return !chats.isEmpty(); })) << way;
        // The number arrives as written in the link, with no scheme or other decoration.
        EXPECT_EQ(chats, QStringList{QStringLiteral("800012345")}) << way;
        // Handling a command link sets the screen's taken-over mark.
        EXPECT_TRUE(screen->locationErrer());
        // The page itself is not navigated by the command link.
        EXPECT_EQ(screen->mainWeb()->url(), shown);
        EXPECT_EQ(stackSize(), depth);
    }
}

// One showerror round: a label for failure messages, the link to tap, and the message expected
// when the link starts with the marker.
struct ShowErrorCase
{
    const char *name;
    QString link;
    QString message;
};

TEST_F(WebPageScreenTest, ShowErrorShowsTheDecodedTextThenLeaves)
{
    // The cases cover percent-escaped text, markup that must show as literal text, escapes that
    // are not valid UTF-8, and the marker inside a web address rather than at its start.
    const QList<ShowErrorCase> cases = {
        {"escaped Chinese", QStringLiteral("showerror://%E4%BB%BB%E5%8A%A1%E5%B7%B2%E8%A2%AB%E9%A2%86%E5%AE%8C"),
         QStringLiteral("任务已被领完")},
        {"markup stays text", QStringLiteral("showerror://%3Cb%3E%E7%B2%97%3C%2Fb%3E"), QStringLiteral("<b>粗</b>")},
        {"invalid UTF-8", QStringLiteral("showerror://%FF%FE%C3%28"), QString()},
        {"marker inside a web address",
         plainPage(base(), QStringLiteral("x")) + QStringLiteral("&next=showerror://%E4%BD%A0"), QString()},
    };
    // Each round ends with its screen popped, so every round starts from a stack of 1.
    for (const ShowErrorCase &c : cases) {
        auto *screen = pushPage(linksPage(base(), c.link, QStringLiteral("anchor")));
        QPointer<TWKCustemWebViewController> guard(screen);
        ASSERT_TRUE(waitForTapBox(screen->mainWeb()));
        tap(screen->mainWeb());
        ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; })) << c.name;
        auto *alert = qobject_cast<AlertView *>(showingModal());
        ASSERT_TRUE(alert) << c.name;
        const int at = c.link.indexOf(QLatin1String("showerror://"));
        // For links that begin with the marker the case's own message is expected; otherwise the
        // expected text is computed from the link text itself.
        const QString expected =
            at == 0 ? c.message : QString::fromUtf8(QByteArray::fromPercentEncoding(c.link.mid(12).toUtf8()));
        EXPECT_EQ(alert->message(), expected) << c.name;
        // The alert has no title and exactly one button.
        EXPECT_TRUE(alert->title().isEmpty());
        EXPECT_EQ(showingModalButtons(), QStringList{QStringLiteral("确定")});
        EXPECT_TRUE(screen->locationErrer());
        // Only the markup case is saved, showing the tags as plain text in the alert.
        if (QByteArrayLiteral("markup stays text") == c.name)
            saveGallery(window.get(), QStringLiteral("webpage_showerror_alert"));

        // Confirming the alert also pops the screen, and the guard shows it was deleted.
        ASSERT_TRUE(tapModalButton(QStringLiteral("确定")));
        ASSERT_TRUE(waitFor([&] { return stackSize() == 1 && !navigation->isTransitioning(); })) << c.name;
        EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
    }
}

TEST_F(WebPageScreenTest, QQGroupPageOpensOutsideOnlyAsAWebAddress)
{
    // The launcher installed in SetUp records every address handed to the desktop.
    auto &launcher = Launcher::shared();
    const QString group = QStringLiteral("http://shang.qq.com/wpa/qunwpa?idkey=9F3aB7c2");
    auto *screen = pushPage(linksPage(base(), group, QStringLiteral("anchor")));
    const QUrl shown = screen->mainWeb()->url();
    ASSERT_TRUE(waitForTapBox(screen->mainWeb()));
    tap(screen->mainWeb());
    ASSERT_TRUE(waitFor([&] { return !launcher.openedUrls().isEmpty(); }));
    // Exactly one address went out, equal to the one on the page.
    EXPECT_EQ(launcher.openedUrls(), QList<QUrl>{QUrl(group)});
    EXPECT_TRUE(screen->locationErrer());
    // Gives any late navigation a chance to happen before the page address is compared.
    spin(300);
    EXPECT_EQ(screen->mainWeb()->url(), shown) << "the page itself is not loaded here";

    // A command link that names the group page is refused, not opened, even where the desktop
    // would have an application for its scheme.
    launcher.setSchemeHandled(QStringLiteral("weixin"), true);
    // Marking the scheme as handled above means a refusal here cannot be put down to the desktop
    // lacking a handler.
    auto *other =
        pushPage(linksPage(base(), QStringLiteral("weixin://x?http://shang.qq.com/wpa"), QStringLiteral("anchor")));
    ASSERT_TRUE(waitForTapBox(other->mainWeb()));
    tap(other->mainWeb());
    // The taken-over mark shows the screen dealt with the link before the launcher count is
    // checked.
    ASSERT_TRUE(waitFor([&] { return other->locationErrer(); }));
    spin(300);
    // Still only the first address: the command link was not opened.
    EXPECT_EQ(launcher.openedUrls().size(), 1);
}

// Addresses that merely carry the group page's address stay inside; a foreign frame's own
// navigations never reach the desktop.
TEST_F(WebPageScreenTest, OnlyTheGroupHostItselfOpensOutside)
{
    auto &launcher = Launcher::shared();
    // An outside page whose query merely carries the group address.
    const QString carrier =
        plainPage(foreignBase(base()), QStringLiteral("carrier")) + QStringLiteral("&u=http://shang.qq.com/wpa");
    // An outside page that sends itself to the carrier 50 ms after loading, so no tap is involved.
    const QString framed = rawPage(foreignBase(base()), QStringLiteral("<script>setTimeout(function () {"
                                                                       " location.href = '%1'; }, 50);</script>")
                                                            .arg(carrier));
    // tapped says whether a tap starts the navigation or the framed page moves by itself.
    const struct
    {
        const char *name;
        QString page;
        bool tapped;
    } cases[] = {
        {"ServiceLinkToACarrier", linksPage(base(), carrier, QStringLiteral("anchor")), true},
        {"ForeignFrameNavigatingItself",
         rawPage(base(), QStringLiteral("<iframe id=\"go\" src=\"%1\"></iframe>").arg(framed.toHtmlEscaped())), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The stub keeps every web/page request across rounds, so only a rise above this count
        // shows that the carrier loaded.
        const int carriersBefore = int(stub().requests(QStringLiteral("web/page")).size());
        auto *screen = pushPage(c.page);
        if (c.tapped) {
            ASSERT_TRUE(waitForTapBox(screen->mainWeb()));
            tap(screen->mainWeb());
        }
        ASSERT_TRUE(waitFor([&] { return stub().requests(QStringLiteral("web/page")).size() > carriersBefore; }))
            << "the carrier loads inside";
        spin(300);
        // Nothing went to the desktop, and the mark below stays clear because the screen took
        // nothing over.
        EXPECT_TRUE(launcher.openedUrls().isEmpty());
        EXPECT_FALSE(screen->locationErrer());
    }
}

TEST_F(WebPageScreenTest, CommandLinksFromOutsidePagesDoNothing)
{
    // The command link sits on a page outside the service.
    auto *screen =
        pushPage(linksPage(foreignBase(base()), QStringLiteral("openqq://800012345"), QStringLiteral("anchor")));
    ASSERT_TRUE(waitForTapBox(screen->mainWeb()));
    // The capture must start before the tap so waitForRefusal can find the refusal in the log.
    const LogCapture log;
    tap(screen->mainWeb());
    // This proves the tap reached the link, so the empty checks that follow are not just a missed
    // tap.
    ASSERT_TRUE(waitForRefusal(log)) << "the tap reached the link\n" << log.text().toStdString();
    spin(300); // anything else the tap might set off
    EXPECT_TRUE(chats.isEmpty());
    EXPECT_FALSE(screen->locationErrer());
    EXPECT_FALSE(showingModal());
}

TEST_F(WebPageScreenTest, AFailedLoadClearsTheTakenOverMark)
{
    // The time-out is set to 1 s, and the stub hangs every page request, so the load fails
    // quickly.
    Config::instance().setOverride(QLatin1String(Config::WebLoadTimeout), QStringLiteral("1"));
    ASSERT_TRUE(stub().setFault(QStringLiteral("web/page"), {{"action", "hang"}}));
    auto *screen =
        new TWKCustemWebViewController(QString(), 1, plainPage(base(), QStringLiteral("never")), true, false);
    // Set before the push, so the check below shows that building the view clears it.
    screen->setLocationErrer(true);
    navigation->pushViewController(screen, false);
    EXPECT_FALSE(screen->locationErrer()) << "cleared when the view is built";
    // Set again after the view is built, so the clear awaited next can only come from the failed
    // load.
    screen->setLocationErrer(true);
    ASSERT_TRUE(waitFor([&] { return !screen->locationErrer(); }));
    // A failed load on this screen shows no alert.
    EXPECT_FALSE(showingModal()) << "a failed page shows nothing";
}

// ---------------------------------------------------------------------------------------------
// The tool bar that no screen builds, and the second web page screen.

TEST_F(WebPageScreenTest, ToolBarFollowsTheHistory)
{
    auto *screen = pushPage(linksPage(base(), plainPage(base(), QStringLiteral("second")), QStringLiteral("anchor"),
                                      QStringLiteral("first")));
    // No screen builds the tool bar by itself; this call does it so its buttons can be checked.
    screen->initializedWebViewToolBar();
    ASSERT_TRUE(screen->goBack() && screen->goForward() && screen->refresh());
    // Back sits 10 from the left, forward at 10 + 44 + 10 = 64, and refresh at 375 - 54 = 321,
    // leaving 10 on the right.
    EXPECT_EQ(screen->goBack()->geometry(), QRect(10, 0, 44, 44));
    EXPECT_EQ(screen->goForward()->geometry(), QRect(64, 0, 44, 44));
    EXPECT_EQ(screen->refresh()->geometry(), QRect(375 - 54, 0, 44, 44));
    // On the first page there is nothing to go back to.
    EXPECT_FALSE(screen->goBack()->isEnabled());
    ASSERT_TRUE(waitForTapBox(screen->mainWeb()));
    tap(screen->mainWeb());
    // Back is enabled once the tapped link's page is in the history.
    ASSERT_TRUE(waitFor([&] { return screen->goBack()->isEnabled(); }, 15000));
    EXPECT_FALSE(screen->goForward()->isEnabled());

    QTest::mouseClick(screen->goBack(), Qt::LeftButton, Qt::NoModifier, screen->goBack()->rect().center());
    ASSERT_TRUE(waitFor([&] { return screen->mainWeb()->title() == QLatin1String("first"); }, 15000));
    // After stepping back, forward is enabled and back is not.
    EXPECT_TRUE(waitFor([&] { return screen->goForward()->isEnabled() && !screen->goBack()->isEnabled(); }));
    QTest::mouseClick(screen->goForward(), Qt::LeftButton, Qt::NoModifier, screen->goForward()->rect().center());
    ASSERT_TRUE(waitFor([&] { return screen->mainWeb()->title() == QLatin1String("second"); }, 15000));
    // Refresh must fetch the page from the stub again, so the request count has to rise above
    // this.
    const int pageLoads = stub().requests(QStringLiteral("web/page")).size();
    QTest::mouseClick(screen->refresh(), Qt::LeftButton, Qt::NoModifier, screen->refresh()->rect().center());
    EXPECT_TRUE(waitFor([&] { return stub().requests(QStringLiteral("web/page")).size() > pageLoads; }, 15000));
}

// pushQV does not wait for a load, because some tests need the loading state or expect nothing to
// load.
class QVWebViewTest : public WebPageScreenTest
{
protected:
    QVWebView *pushQV(const QString &request)
    {
        auto *screen = new QVWebView;
        // Title and request are set before the push, so they are in place when the view is built.
        screen->setWebTitle(QStringLiteral("网页"));
        screen->setWebRequestURL(request);
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(waitFor([&] { return !navigation->isTransitioning(); }));
        return screen;
    }
};

TEST_F(QVWebViewTest, TextThatIsNoAddressIsShownAsADocument)
{
    // Text that is no address is shown as an HTML document; its title element becomes the web
    // view's title.
    auto *screen =
        pushQV(QStringLiteral("<html><head><title>说明</title></head><body><p>纯文本页面</p></body></html>"));
    ASSERT_TRUE(waitFor([&] { return screen->webView()->title() == QStringLiteral("说明"); }, 15000));
    // The web view starts below the 64-high bar and leaves 44 for the tool bar: 667 - 44 - 64 =
    // 559 high.
    EXPECT_EQ(screen->webView()->geometry(), QRect(0, 64, 375, 667 - 44 - 64));
    ASSERT_TRUE(screen->goBack());
    // The tool bar's container fills the bottom 44 of the screen, from y = 623.
    EXPECT_EQ(screen->goBack()->parentWidget()->geometry(), QRect(0, 667 - 44, 375, 44));
    // The waiting view is removed when the load ends.
    EXPECT_TRUE(waitFor([&] { return !isWaiting(screen->webView()); })) << "the waiting view goes with the load";
    ASSERT_TRUE(waitForDrawn(screen->webView()));
    saveGallery(window.get(), QStringLiteral("qvwebview_document"));
}

TEST_F(QVWebViewTest, WaitingViewWhileLoadingAndAnErrorWhenItFails)
{
    // A 1.5 s limit with a hanging stub keeps the waiting view up long enough to capture, then
    // fails the load.
    Config::instance().setOverride(QLatin1String(Config::WebLoadTimeout), QStringLiteral("1.5"));
    ASSERT_TRUE(stub().setFault(QStringLiteral("web/page"), {{"action", "hang"}}));
    auto *screen = pushQV(plainPage(base(), QStringLiteral("slow")));
    ASSERT_TRUE(waitFor([&] { return isWaiting(screen->webView()); }));
    saveGallery(window.get(), QStringLiteral("qvwebview_waiting"));
    // After the time-out the waiting view goes and the error status overlay takes its place with a
    // fixed message.
    ASSERT_TRUE(waitFor([&] { return !isWaiting(screen->webView()); }));
    EXPECT_TRUE(StatusOverlay::isShowing());
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Error);
    EXPECT_EQ(StatusOverlay::status(), QStringLiteral("网络环境不佳，请稍候重试！"));
}

TEST_F(QVWebViewTest, AppStorePagesGoToTheSystem)
{
    // The query carries id and mt=8; the test expects such an address to go to the launcher and
    // not load.
    const QString store = base().toString() + QStringLiteral("web/page?id=1&mt=8");
    auto *screen = pushQV(store);
    ASSERT_TRUE(waitFor([] { return StatusOverlay::isShowing(); }));
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Success);
    EXPECT_EQ(StatusOverlay::status(), QStringLiteral("App Store跳转中"));
    // The success overlay comes first; the launcher is only called some time later.
    EXPECT_TRUE(Launcher::shared().openedUrls().isEmpty());
    ASSERT_TRUE(waitFor([] { return !Launcher::shared().openedUrls().isEmpty(); }));
    EXPECT_EQ(Launcher::shared().openedUrls(), QList<QUrl>{QUrl(store)});
    // The stub never saw the page, so it was not loaded in the view.
    EXPECT_TRUE(stub().requests(QStringLiteral("web/page")).isEmpty()) << "the page is not loaded here";
    EXPECT_TRUE(screen->webView());
}

TEST_F(QVWebViewTest, LeftButtonReportsOrGoesBack)
{
    auto *reporting = pushQV(plainPage(base(), QStringLiteral("a")));
    QList<QPair<int, int>> results;
    // With a result block set, the left button reports (1, 0) and the screen stays on the stack.
    reporting->handleWebViewResultBlock([&](int a, int b) { results.append({a, b}); });
    StateButton *left = reporting->navigationBar()->leftButton();
    QTest::mouseClick(left, Qt::LeftButton, Qt::NoModifier, left->rect().center());
    EXPECT_EQ(results, (QList<QPair<int, int>>{{1, 0}}));
    spin(100);
    EXPECT_EQ(stackSize(), 2);

    // Clearing the block returns the button to popping the screen.
    reporting->handleWebViewResultBlock({});
    QTest::mouseClick(left, Qt::LeftButton, Qt::NoModifier, left->rect().center());
    EXPECT_TRUE(waitFor([&] { return stackSize() == 1 && !navigation->isTransitioning(); }));
}

TEST(WaitingViewTest, OneAtATimeAndCustomOnesReplaceIt)
{
    QWidget host;
    host.resize(200, 100);
    EXPECT_FALSE(isWaiting(&host));
    // Adding twice still leaves one waiting view, named "waiting.view" and filling the host.
    addWaitingView(&host);
    addWaitingView(&host);
    EXPECT_TRUE(isWaiting(&host));
    EXPECT_EQ(host.findChildren<QWidget *>(QStringLiteral("waiting.view")).size(), 1);
    EXPECT_EQ(host.findChild<QWidget *>(QStringLiteral("waiting.view"))->geometry(), host.rect());

    auto *custom = new QWidget;
    custom->setGeometry(10, 10, 50, 20);
    // A custom view replaces the standard one and keeps its own geometry.
    addCustomWaitingView(&host, custom);
    // The view it replaces loses its name at once (its deletion is deferred).
    const auto views = host.findChildren<QWidget *>(QStringLiteral("waiting.view"));
    // Only the custom view still carries the name, even though the replaced view's deletion is
    // deferred.
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views[0], custom);
    EXPECT_EQ(custom->geometry(), QRect(10, 10, 50, 20));

    // Removing it leaves the host no longer waiting.
    removeWaitingView(&host);
    EXPECT_FALSE(isWaiting(&host));
}

} // namespace
