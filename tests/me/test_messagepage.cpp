#include "metestsupport.h"

#include "account/userinfo.h"
#include "me/mymessageviewcontroller.h"
#include "me/userinfoviewcontroller.h"
#include "platform/launcher.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// The list's bookkeeping over sequences of navigations: "L" an address that is the list's own
// starts loading, "O" another address, "F" a load finishes. The expected text has one letter per
// "F": "R" when the list reloads then, "-" when not.
TEST(MessageReloadBookkeeping, ReloadsOnceForEveryLaterArrivalAtTheList)
{
    struct Case
    {
        const char *name;
        const char *steps;
        const char *reloads;
    };
    const Case cases[] = {
        {"the first load counts once", "LF", "-"},
        {"a message page", "LFOF", "--"},
        {"to a message and back", "LFOFLF", "--R"},
        {"the reload itself", "LFOFLFLF", "--R-"},
        {"back twice", "LFOFLFLFOFLFLF", "--R--R-"},
        {"a redirect back before the message finished", "LFOLF", "-R"},
        {"the list again before its first load finished", "LLF", "R"},
        {"a reload pending is dropped by another page", "LFLOF", "--"},
        {"a load that never started the list", "OF", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageReloadBookkeeping bookkeeping;
        QString reloads;
        for (const char *step = c.steps; *step; ++step) {
            if (*step == 'F')
                reloads += bookkeeping.didFinishLoad() ? QLatin1Char('R') : QLatin1Char('-');
            else
                bookkeeping.willLoad(*step == 'L');
        }
        EXPECT_EQ(reloads, QString::fromLatin1(c.reloads));
    }
}

TEST(MessageReloadBookkeeping, TheListAddressIsComparedIgnoringCaseAndEscapes)
{
    const QString list = QStringLiteral("http://127.0.0.1:8080/message/init_message_list?userid=10086&sign_pwd=ab%2Fc");
    EXPECT_TRUE(MyMessageViewController::isSameAddress(list, list));
    EXPECT_TRUE(MyMessageViewController::isSameAddress(list.toUpper(), list));
    EXPECT_TRUE(MyMessageViewController::isSameAddress(
        QStringLiteral("http://127.0.0.1:8080/message/init_message_list?userid=10086&sign_pwd=ab%2fc"), list));
    EXPECT_FALSE(MyMessageViewController::isSameAddress(list + QStringLiteral("&page=2"), list));
    EXPECT_FALSE(MyMessageViewController::isSameAddress(QStringLiteral("http://127.0.0.1:8080/web/page"), list));
}

class MessagePageTest : public MeScreenTest
{};

// The real list: a message opened and its link back reload the list once; the back button walks
// the page's history first and refreshes the unread count only when it leaves.
TEST_F(MessagePageTest, ALinkBackReloadsTheListAndLeavingRefreshesTheCount)
{
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    ASSERT_NO_FATAL_FAILURE(tapRowTitled(QStringLiteral("我的消息")));
    auto *screen = waitForTop<MyMessageViewController>();
    ASSERT_TRUE(screen);
    WebView *web = screen->mainWeb();
    ASSERT_TRUE(web);
    ASSERT_TRUE(webtest::waitFor([&] { return web->title() == QStringLiteral("我的消息"); }, webtest::kPageWaitMs))
        << "the signed list loads: " << web->title().toStdString();
    ASSERT_TRUE(webtest::waitForTapBox(web));
    EXPECT_FALSE(screen->firstIn());
    EXPECT_EQ(screen->reloadCount(), 0);
    saveScreen("me_message_page");

    // A message, then its link back to the list.
    webtest::tap(web);
    ASSERT_TRUE(webtest::waitFor([&] { return web->title() == QStringLiteral("消息详情"); }, webtest::kPageWaitMs));
    ASSERT_TRUE(webtest::waitForTapBox(web));
    EXPECT_EQ(screen->reloadCount(), 0);
    webtest::tap(web);
    ASSERT_TRUE(webtest::waitFor([&] { return screen->reloadCount() == 1; }, webtest::kPageWaitMs));
    ASSERT_TRUE(webtest::waitFor([&] { return !web->isLoading() && web->title() == QStringLiteral("我的消息"); },
                                 webtest::kPageWaitMs));
    webtest::spin(300);
    EXPECT_EQ(screen->reloadCount(), 1) << "exactly one reload";

    // Back walks the history while there is one; the count is asked for only on leaving.
    const qsizetype asked = stub().requests("message/query_noread_message").size();
    int taps = 0;
    while (meTop() == screen && taps < 6) {
        const bool history = web->canGoBack();
        tapBack(screen);
        ++taps;
        if (history) {
            ASSERT_TRUE(webtest::waitFor([&] { return !web->isLoading(); }, webtest::kPageWaitMs));
            webtest::spin(100);
            EXPECT_EQ(stub().requests("message/query_noread_message").size(), asked) << "still on the page";
        } else {
            break;
        }
    }
    EXPECT_GT(taps, 1) << "the page's history came first";
    ASSERT_TRUE(backOnUserPage(8000));
    EXPECT_TRUE(waitUntil([&] { return stub().requests("message/query_noread_message").size() == asked + 1; }));
}

} // namespace

namespace {

// The web page screen's own links never load, never touch the bookkeeping, and the QQ group
// page leaves the application only as an http or https address.
TEST_F(MessagePageTest, TheScreenLinksAreHandledBeforeTheBookkeeping)
{
    struct Case
    {
        const char *name;
        QString link;
        bool loads;
        bool opensOutside;
    };
    const QString group = TWKCustemWebViewController::qqGroupChatMarker();
    const QString list = stub().baseUrl().toString() + QStringLiteral("message/init_message_list?userid=10086");
    const Case cases[] = {
        {"the QQ group page", group + QStringLiteral("wpa/qunwpa?idkey=abc"), false, true},
        // Only the group host itself leaves the application: another host's page that merely
        // carries the group page's address loads here.
        {"another host carrying the QQ group page", QStringLiteral("https://x/?to=") + group, true, false},
        {"the QQ group page behind another scheme", QStringLiteral("openweb://") + group + QStringLiteral("x"), false,
         false},
        {"a QQ chat", QStringLiteral("openqq://800012345"), false, false},
        {"another page", stub().baseUrl().toString() + QStringLiteral("web/page?title=x"), true, false},
        {"the list", list, true, false},
    };
    MyMessageViewController screen(QStringLiteral("我的消息"), 1, list, true, true, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype opened = Launcher::shared().openedUrls().size();
        const MessageReloadBookkeeping before = screen.bookkeeping();
        EXPECT_EQ(screen.shouldStartLoad(nullptr, c.link, WebView::NavigationTypeLinkClicked, true), c.loads);
        EXPECT_EQ(Launcher::shared().openedUrls().size(), opened + (c.opensOutside ? 1 : 0));
        if (!c.loads) {
            EXPECT_EQ(screen.firstIn(), before.firstIn);
            EXPECT_EQ(screen.shouldReload(), before.shouldReload);
        }
    }
    EXPECT_FALSE(screen.firstIn()) << "the list counted once";
}

} // namespace
