/*
 * Tests WebView directly through the WebViewTest fixture, whose owner records each navigation the
 * view asks about (raw text, type, main frame), each finished and started load and each failure,
 * and can refuse navigations through its answer function. Parameterised suites cross every
 * command-link kind with every way of following one and check that each arrives at the owner once,
 * exactly as written, while the page stays put and nothing goes to the desktop; a
 * DesktopHandlerSpy built with a list of schemes records any attempt to open them outside. Further
 * tests cover pages outside the service, history, refused and failed loads, the load time-out,
 * which hosts get the service user agent, isServiceUrl, cache policies, scripts and scrolling.
 */
#include "foundation/screenkit/web/webview.h"
#include "foundation/service/serviceuseragent.h"
#include "platform/config.h"
#include "support/servicetesting.h"
#include "support/webtesting.h"
#include "webviewtest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <QUuid>
#include <QWheelEvent>

#include <memory>

namespace {

using namespace webtest;

// ---------------------------------------------------------------------------------------------
// Command links: each link kind, followed each way, arrives as the page wrote it.

struct LinkKind
{
    // name labels the generated test; href is the link text exactly as the page writes it.
    const char *name;
    const char *href;
};

// gtest prints the parameter with this, so a failure message shows the href rather than raw bytes.
void PrintTo(const LinkKind &kind, std::ostream *os)
{
    *os << kind.href;
}

// Each href has a different text shape: mixed case, slashes and underscores, only digits, percent
// escapes, escapes that are not valid UTF-8, and an unknown scheme with a mixed-case path and
// query.
const LinkKind kLinkKinds[] = {
    {"MixedCaseBase64", "objc://MyZtMTAwMS0tOTktLTkwMC0tNTUtLeaPkOmGkg??"},
    {"Base64WithSlashAndUnderscore", "opensearch://5pCc57Si/5ZWG5ZOB_Q??"},
    {"DigitsOnly", "openqq://1234567890"},
    {"PercentEscapes", "showerror://%E4%BD%A0%E5%A5%BD%EF%BC%81%20OK"},
    {"InvalidUtf8Escapes", "showerror://%FF%FE%C3%28"},
    {"UnknownScheme", "foo://Bar/Baz?Q=1&r=Two"},
};

// name picks how linksPage makes the link fire; type and mainFrame are what the owner must be
// told.
struct Way
{
    const char *name;
    WebView::NavigationType type;
    bool mainFrame;
};

void PrintTo(const Way &way, std::ostream *os)
{
    *os << way.name;
}

// Plain and new-window clicks count as link clicks, script and window.open as other, and a frame's
// click as a link click outside the main frame.
const Way kWays[] = {
    {"anchor", WebView::NavigationTypeLinkClicked, true}, {"blank", WebView::NavigationTypeLinkClicked, true},
    {"script", WebView::NavigationTypeOther, true},       {"open", WebView::NavigationTypeOther, true},
    {"frame", WebView::NavigationTypeLinkClicked, false},
};

// The parameter pairs one link kind with one way.
class CommandLinkTest : public WebViewTest, public ::testing::WithParamInterface<std::tuple<LinkKind, Way>>
{};

TEST_P(CommandLinkTest, ArrivesRawAndNeverLoadsOrLeavesTheApp)
{
    const auto &[kind, way] = GetParam();
    // The spy covers every scheme in kLinkKinds, so any hand-off to the desktop would show up.
    DesktopHandlerSpy desktop({QStringLiteral("foo"), QStringLiteral("objc"), QStringLiteral("openqq"),
                               QStringLiteral("showerror"), QStringLiteral("opensearch")});
    const QString page = linksPage(base(), QString::fromLatin1(kind.href), QString::fromLatin1(way.name));
    open(page);
    const QUrl shown = view->url();
    ASSERT_TRUE(waitForTapBox(view.get()));
    // The page's own first load was asked about too, so the list is cleared before the tap.
    owner.asked.clear();

    tap(view.get());

    ASSERT_TRUE(waitFor([&] { return !owner.asked.isEmpty(); })) << "the owner was never asked";
    // Waits for anything else the tap might set off before counting.
    spin(300); // anything else the tap might set off
    // Exactly one ask; on failure all asked texts are printed.
    ASSERT_EQ(owner.asked.size(), 1) << owner.askedTexts().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(owner.asked[0].rawText, QString::fromLatin1(kind.href));
    EXPECT_EQ(owner.asked[0].type, way.type);
    EXPECT_EQ(owner.asked[0].isMainFrame, way.mainFrame);
    // The view stays on the page that held the link.
    EXPECT_EQ(view->url(), shown);
    EXPECT_TRUE(owner.failures.isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// Combine makes 6 kinds × 5 ways = 30 tests, each named like DigitsOnly_anchor.
INSTANTIATE_TEST_SUITE_P(EachWay, CommandLinkTest,
                         ::testing::Combine(::testing::ValuesIn(kLinkKinds), ::testing::ValuesIn(kWays)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The scheme stays as the page wrote it wherever the written text is at hand; a script's own
// location change reaches the view only as a parsed address, whose scheme is lower-case.
TEST_F(WebViewTest, ASchemeKeepsItsCaseWhereThePageWroteIt)
{
    // The spy registers the lower-case scheme, so a desktop hand-off would still be caught.
    DesktopHandlerSpy desktop({QStringLiteral("tsk")});
    const QString written = QStringLiteral("Tsk://AbC");
    // Every way keeps the written case except script, which arrives with a lower-cased scheme.
    const struct
    {
        const char *way;
        QString arrives;
    } cases[] = {
        {"anchor", written},
        {"blank", written},
        {"open", written},
        {"frame", written},
        {"script", QStringLiteral("tsk://AbC")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        // A view of its own for each: in a view that was tapped before, a tap on a later page's
        // frame does not reach that page at all (no click event in either document) on this
        // engine offscreen, whatever the link.
        makeView();
        open(linksPage(base(), written, QString::fromLatin1(c.way)));
        ASSERT_TRUE(waitForTapBox(view.get()));
        owner.asked.clear();
        tap(view.get());
        ASSERT_TRUE(waitFor([&] { return !owner.asked.isEmpty(); }));
        // Only the first ask is checked; it is the one the tap made.
        EXPECT_EQ(owner.asked[0].rawText, c.arrives);
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The first load starts from our code: the owner sees the text exactly as given.

TEST_F(WebViewTest, FirstLoadIsAskedOnItsRawTextAndOnlyWebAddressesLoad)
{
    // Registering these schemes means a loadRequest that handed any of them to the desktop would
    // be recorded.
    DesktopHandlerSpy desktop(
        {QStringLiteral("foo"), QStringLiteral("objc"), QStringLiteral("openqq"), QStringLiteral("showerror")});
    // None of these is an http or https address, so each must be asked about and none loaded.
    const QStringList neverLoad = {
        QStringLiteral("objc://MyZtMTAwMS0tOTktLTkwMC0tNTUtLeaPkOmGkg??"),
        QStringLiteral("openqq://12345"),
        QStringLiteral("showerror://%E4%BD%A0%E5%A5%BD"),
        QStringLiteral("foo://Bar/Baz"),
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("data:text/html,<b>x</b>"),
    };
    for (const QString &text : neverLoad) {
        owner.asked.clear();
        // The owner is asked during loadRequest itself, so the count is checked straight after the
        // call without waiting.
        view->loadRequest(text);
        ASSERT_EQ(owner.asked.size(), 1) << text.toStdString();
        EXPECT_EQ(owner.asked[0].rawText, text);
        EXPECT_EQ(owner.asked[0].type, WebView::NavigationTypeOther);
        EXPECT_TRUE(owner.asked[0].isMainFrame);
    }
    // Gives any load that wrongly started time to report.
    spin(500);
    EXPECT_EQ(owner.started, 0) << "nothing but http and https loads";
    // The view never leaves its empty or about: start.
    EXPECT_TRUE(view->url().isEmpty() || view->url().scheme() == QLatin1String("about"));
    EXPECT_TRUE(desktop.opened.isEmpty());

    // Texts that are not addresses load nothing and are not handed on.
    owner.asked.clear();
    // Empty text, blank text and plain words are not addresses, so the owner is never asked about
    // them.
    for (const QString &text : {QString(), QStringLiteral("   "), QStringLiteral("no address here")})
        view->loadRequest(text);
    EXPECT_TRUE(owner.asked.isEmpty());

    // A web address carrying a command link in its query is asked on its full text.
    const QString carrying = plainPage(base(), QStringLiteral("q")) + QStringLiteral("&next=showerror://%E4%BD%A0");
    // Asked once on the full text, then loaded as a normal page; finished reaches 1 because
    // nothing else has finished in this view.
    view->loadRequest(carrying);
    ASSERT_EQ(owner.asked.size(), 1);
    EXPECT_EQ(owner.asked[0].rawText, carrying);
    EXPECT_TRUE(waitFor([&] { return owner.finished == 1; }, 15000));
}

// ---------------------------------------------------------------------------------------------
// Pages outside the service: their command links are refused and the owner never hears of them.

class ForeignPageTest : public WebViewTest, public ::testing::WithParamInterface<Way>
{};

TEST_P(ForeignPageTest, CommandLinksAreRefusedWithoutAsking)
{
    // The spy catches any attempt to hand openqq to the desktop.
    DesktopHandlerSpy desktop({QStringLiteral("openqq")});
    open(linksPage(foreignBase(base()), QStringLiteral("openqq://12345"), QString::fromLatin1(GetParam().name)));
    // Confirms the page really is outside the service, or the test would prove nothing.
    ASSERT_FALSE(WebView::isServiceUrl(view->url()));
    ASSERT_TRUE(waitForTapBox(view.get()));
    const QUrl shown = view->url();
    owner.asked.clear();

    // Capture starts before the tap so the refusal can be found in the log.
    const LogCapture log;
    tap(view.get());
    // Shows the tap reached the link, so an empty ask list is not just a missed tap.
    ASSERT_TRUE(waitForRefusal(log)) << "the tap reached the link\n" << log.text().toStdString();
    spin(300); // anything else the tap might set off

    EXPECT_TRUE(owner.asked.isEmpty()) << owner.askedTexts().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(view->url(), shown);
    EXPECT_TRUE(owner.failures.isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// Tests are named after the way alone.
INSTANTIATE_TEST_SUITE_P(EachWay, ForeignPageTest, ::testing::ValuesIn(kWays),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WebViewTest, AFrameFromOutsideTheServiceCannotSendCommandLinks)
{
    // framebase makes the frame load from the outside base while the page around it stays a
    // service page.
    const QString page = linksPage(base(), QStringLiteral("openqq://12345"), QStringLiteral("frame"))
                         + QStringLiteral("&framebase=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(foreignBase(base()).toString()));
    open(page);
    // The outer page is a service page; only the frame is outside.
    ASSERT_TRUE(WebView::isServiceUrl(view->url()));
    ASSERT_TRUE(waitForTapBox(view.get()));
    owner.asked.clear();

    const LogCapture log;
    tap(view.get());
    ASSERT_TRUE(waitForRefusal(log)) << "the tap reached the link\n" << log.text().toStdString();
    spin(300); // anything else the tap might set off

    EXPECT_TRUE(owner.asked.isEmpty()) << owner.askedTexts().join(QLatin1Char(' ')).toStdString();
}

TEST_F(WebViewTest, WebLinksOnOutsidePagesLoadInsideWithoutAsking)
{
    // A link to a service page whose query carries a command link.
    const QString next = plainPage(base(), QStringLiteral("next")) + QStringLiteral("&x=showerror://%E4%BD%A0");
    open(linksPage(foreignBase(base()), next, QStringLiteral("anchor")));
    ASSERT_TRUE(waitForTapBox(view.get()));
    owner.asked.clear();

    tap(view.get());

    // Two finished loads: the outside page and the followed link.
    ASSERT_TRUE(waitFor([&] { return owner.finished == 2; }, 15000));
    // Links on outside pages load without the owner being asked, even when they lead to a service
    // page.
    EXPECT_TRUE(owner.asked.isEmpty());
    EXPECT_EQ(view->title(), QStringLiteral("next"));
}

// ---------------------------------------------------------------------------------------------
// Web links on service pages: asked, followed, refused.

TEST_F(WebViewTest, HistoryFollowsWebLinksAndStepsBack)
{
    const QString second = plainPage(base(), QStringLiteral("second"));
    // The first page is titled "first" and links to "second".
    open(linksPage(base(), second, QStringLiteral("anchor"), QStringLiteral("first")));
    EXPECT_FALSE(view->canGoBack());
    ASSERT_TRUE(waitForTapBox(view.get()));
    owner.asked.clear();

    tap(view.get());
    // Two finished loads: the first page and the followed link.
    ASSERT_TRUE(waitFor([&] { return owner.finished == 2; }, 15000));
    ASSERT_EQ(owner.asked.size(), 1);
    EXPECT_EQ(owner.asked[0].rawText, second);
    EXPECT_EQ(owner.asked[0].type, WebView::NavigationTypeLinkClicked);
    EXPECT_TRUE(owner.asked[0].isMainFrame);
    EXPECT_EQ(view->title(), QStringLiteral("second"));
    ASSERT_TRUE(view->canGoBack());

    view->goBack();
    // The step back is a third finished load.
    ASSERT_TRUE(waitFor([&] { return owner.finished == 3; }, 15000));
    EXPECT_EQ(view->title(), QStringLiteral("first"));
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
    // The step back was asked about, as a back-forward navigation.
    EXPECT_EQ(owner.asked.last().type, WebView::NavigationTypeBackForward);
}

TEST_F(WebViewTest, NewWindowWebLinksShowInTheSameView)
{
    // blank and open both ask for a new window; the page still appears in this same view.
    for (const char *way : {"blank", "open"}) {
        const QString next = plainPage(base(), QStringLiteral("opened ") + QLatin1String(way));
        open(linksPage(base(), next, QString::fromLatin1(way)));
        ASSERT_TRUE(waitForTapBox(view.get()));
        owner.asked.clear();
        // The view is reused across rounds, so finished is compared with its value before the tap.
        const int before = owner.finished;

        tap(view.get());

        ASSERT_TRUE(waitFor([&] { return owner.finished > before; }, 15000)) << way;
        EXPECT_EQ(view->title(), QStringLiteral("opened ") + QLatin1String(way));
        ASSERT_FALSE(owner.asked.isEmpty());
        EXPECT_EQ(owner.asked[0].rawText, next);
    }
}

TEST_F(WebViewTest, ARefusedLinkIsNoFailureAndTheRealOnesAre)
{
    const QString next = plainPage(base(), QStringLiteral("refused"));
    open(linksPage(base(), next, QStringLiteral("anchor"), QStringLiteral("stays")));
    ASSERT_TRUE(waitForTapBox(view.get()));
    // The owner refuses only the link's target and allows everything else.
    owner.answer = [&](const QString &text) { return text != next; };

    tap(view.get());
    ASSERT_TRUE(waitFor([&] { return owner.askedTexts().contains(next); }));
    // Leaves time for a failure to be reported if the refusal were taken as one.
    spin(800);

    EXPECT_TRUE(owner.failures.isEmpty()) << "a refused navigation is not a failed load";
    EXPECT_EQ(view->title(), QStringLiteral("stays"));
    // The refusal comes before any request, so the stub never saw the page.
    EXPECT_EQ(stub().requests(QStringLiteral("web/page")).size(), 0);

    // Refusing a step back in history, which the engine starts itself, is no failure either.
    open(plainPage(base(), QStringLiteral("later")));
    // The page from open and the links page before it give one step of history.
    ASSERT_TRUE(view->canGoBack());
    // Now every navigation is refused, including the back step the engine starts itself.
    owner.answer = [](const QString &) { return false; };
    const int asked = owner.asked.size();
    view->goBack();
    ASSERT_TRUE(waitFor([&] { return owner.asked.size() > asked; }));
    spin(800);
    EXPECT_TRUE(owner.failures.isEmpty()) << "a refused navigation is not a failed load";
    EXPECT_EQ(view->title(), QStringLiteral("later"));
    EXPECT_FALSE(view->isLoading());
    // Back to the owner's default answer.
    owner.answer = nullptr;

    // A connection that is refused is a real failure.
    QTcpServer closed;
    // Listening and then closing leaves a local port with nothing on it, so the connection is
    // refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    view->loadRequest(QStringLiteral("http://127.0.0.1:%1/web/page").arg(port));
    ASSERT_TRUE(waitFor([&] { return !owner.failures.isEmpty(); }, 15000));
    EXPECT_EQ(owner.failures.size(), 1);
    // A refused connection is reported once, as a network failure.
    EXPECT_EQ(owner.failures[0].kind, WebViewError::Kind::Network);
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, AnErrorStatusWithAPageIsShownAsTheServerSentIt)
{
    // The stub answers with status 500 but a full HTML page.
    ASSERT_TRUE(stub().setFault(QStringLiteral("web/page"),
                                {{"status", 500},
                                 {"contentType", "text/html;charset=utf-8"},
                                 {"body", "<html><head><title>维护中</title></head><body>稍后再来</body></html>"}}));
    view->loadRequest(plainPage(base(), QStringLiteral("x")));
    // Waits for either outcome, so a failure would show up as a failed check rather than a
    // time-out.
    ASSERT_TRUE(waitFor([&] { return owner.finished + owner.failures.size() > 0; }, 15000));
    // The page counts as finished, not failed, and its title is shown.
    EXPECT_EQ(owner.finished, 1);
    EXPECT_TRUE(owner.failures.isEmpty());
    EXPECT_EQ(view->title(), QStringLiteral("维护中"));
}

TEST_F(WebViewTest, AHangingPageTimesOutOnceWhenIdle)
{
    // 1.5 s here in place of the usual limit of 15 s.
    Config::instance().setOverride(QLatin1String(Config::WebLoadTimeout), QStringLiteral("1.5"));
    ASSERT_TRUE(stub().setFault(QStringLiteral("web/page"), {{"action", "hang"}}));
    QElapsedTimer clock;
    clock.start();
    view->loadRequest(plainPage(base(), QStringLiteral("never")));

    ASSERT_TRUE(waitFor([&] { return !owner.failures.isEmpty(); }));
    const qint64 elapsed = clock.elapsed();
    // 1400 leaves a little slack below the 1.5 s limit for timer granularity.
    EXPECT_GE(elapsed, 1400);
    EXPECT_LT(elapsed, 14000) << "the limit set, not the usual 15 s";
    EXPECT_EQ(owner.failures[0].kind, WebViewError::Kind::TimedOut);
    EXPECT_EQ(owner.failures[0].code, WebViewError::TimedOutCode);
    EXPECT_FALSE(view->isLoading());
    // Only one request: the load is not retried after the time-out.
    EXPECT_EQ(stub().requests(QStringLiteral("web/page")).size(), 1);
    // Longer than another time-out would take, to show the stopped load is not reported twice.
    spin(2000);
    EXPECT_EQ(owner.failures.size(), 1) << "the stopped load is not reported again";
    EXPECT_EQ(owner.finished, 0);

    // The view still works afterwards, with the usual limit: a load on a busy machine can take
    // longer than the 1.5 s set above.
    ASSERT_TRUE(stub().clearFault(QStringLiteral("web/page")));
    // The default limit is restored before loading again.
    Config::instance().setOverride(QLatin1String(Config::WebLoadTimeout),
                                   Config::instance().defaultValue(QLatin1String(Config::WebLoadTimeout)));
    open(plainPage(base(), QStringLiteral("after")));
    EXPECT_EQ(view->title(), QStringLiteral("after"));
    // The later load added no failure.
    EXPECT_EQ(owner.failures.size(), 1);
}

// ---------------------------------------------------------------------------------------------
// The web authentication key travels as the user agent to the service's hosts only.

TEST_F(WebViewTest, UserAgentKeyGoesToServiceHostsOnly)
{
    const QString key = QStringLiteral("TWK-7f3a9c2e41d8b6");
    // From here on the key is the user agent for service hosts.
    setServiceUserAgent(key);
    // A service page framing an outside page: each request is judged by its own host.
    const QString page = linksPage(base(), QStringLiteral("objc://YQ??"), QStringLiteral("frame"))
                         + QStringLiteral("&framebase=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(foreignBase(base()).toString()));
    // One service page with a frame from the outside base, then one whole outside page.
    open(page);
    open(plainPage(foreignBase(base()), QStringLiteral("outside")));

    const QJsonArray links = stub().requests(QStringLiteral("web/links"));
    // Two links pages: the service page and its framed outside page.
    ASSERT_EQ(links.size(), 2);
    const QJsonArray pages = stub().requests(QStringLiteral("web/page"));
    ASSERT_EQ(pages.size(), 1);
    // Reads a header as the stub recorded it, with lower-case names.
    auto header = [](const QJsonValue &request, const char *name) {
        return request.toObject().value(QStringLiteral("headers")).toObject().value(QLatin1String(name)).toString();
    };
    const QString servicePort = QString::number(base().port());
    EXPECT_EQ(header(links[0], "host"), QStringLiteral("127.0.0.1:") + servicePort);
    EXPECT_EQ(header(links[0], "user-agent"), key);
    for (const QJsonValue &outside : {links[1], pages[0]}) {
        EXPECT_EQ(header(outside, "host"), QStringLiteral("localhost:") + servicePort);
        EXPECT_NE(header(outside, "user-agent"), key);
        // The engine's own user agent contains "Mozilla".
        EXPECT_TRUE(header(outside, "user-agent").contains(QLatin1String("Mozilla")));
    }

    // Without a key every host gets the engine's own.
    setServiceUserAgent(QString());
    open(plainPage(base(), QStringLiteral("no key")));
    EXPECT_TRUE(
        header(stub().lastRequest(QStringLiteral("web/page")), "user-agent").contains(QLatin1String("Mozilla")));
}

TEST(WebViewServiceUrlTest, SchemeHostAndPortMustMatchAServiceSetting)
{
    // Two service settings: the API base over http with no port, and the web host over https on
    // 8443 in mixed case.
    Config::instance().setOverride(QLatin1String(Config::ApiBase), QStringLiteral("http://api.twk.example/"));
    Config::instance().setOverride(QLatin1String(Config::WebHost), QStringLiteral("https://Web.Twk.Example:8443/h5/"));
    // The cases check that host case does not matter, port 80 equals none for http, and scheme and
    // port must both match; the service host inside a query, as a prefix of a longer host, or
    // after user info does not count, nor does another scheme or empty text.
    const struct
    {
        const char *url;
        bool service;
    } cases[] = {
        {"http://api.twk.example/task/list?x=1", true},
        {"http://API.twk.example:80/", true},
        {"https://api.twk.example/", false},
        {"http://api.twk.example:8080/", false},
        {"https://web.twk.example:8443/anything", true},
        {"https://web.twk.example/", false},
        {"http://evil.example/?http://api.twk.example/", false},
        {"http://api.twk.example.evil.example/", false},
        {"http://user@evil.example/", false},
        {"objc://api.twk.example/", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebView::isServiceUrl(QUrl(QString::fromLatin1(c.url))), c.service) << c.url;
    // A plain TEST has no fixture to undo the overrides, so they are cleared here.
    Config::instance().clearOverrides();
}

// ---------------------------------------------------------------------------------------------
// Cache policies of the first request.

TEST_F(WebViewTest, CachePoliciesDecideWhetherACachedPageIsFetchedAgain)
{
    // A page of its own: the engine's cache lives as long as the process.
    const QString cached =
        base().toString() + QStringLiteral("web/cached?run=") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A different page between loads, so each load of the cached address is a new navigation.
    const QString other = plainPage(base(), QStringLiteral("between"));
    // Counts how often the stub served the cached page.
    auto fetches = [&] { return stub().requests(QStringLiteral("web/cached")).size(); };
    // Opens the other page, then loads the cached address with the given policy and waits for that
    // load to finish.
    auto loadWith = [&](quint64 policy) {
        open(other);
        const int before = owner.finished;
        view->loadRequest(cached, policy);
        ASSERT_TRUE(waitFor([&] { return owner.finished > before; }, 15000));
    };

    // The first load has to fetch: nothing is cached yet.
    loadWith(WebView::UseProtocolCachePolicy);
    ASSERT_EQ(fetches(), 1);
    loadWith(WebView::UseProtocolCachePolicy);
    EXPECT_EQ(fetches(), 1) << "a fresh cached page is used";
    loadWith(WebView::ReturnCacheDataElseLoad);
    EXPECT_EQ(fetches(), 1) << "cached data is used when there is any";
    // Ignoring the local cache makes the count rise to 2.
    loadWith(WebView::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(fetches(), 2) << "the cache is ignored";
}

// ---------------------------------------------------------------------------------------------
// Title, scripts, scrolling, the look of a loaded page.

TEST_F(WebViewTest, TitleScriptsAndTheLookOfALoadedPage)
{
    QStringList titles;
    // Every title the view announces is collected, so the final one can be found among them.
    QObject::connect(view.get(), &WebView::titleChanged, [&](const QString &title) { titles.append(title); });
    // The body text is percent-encoded into the query so the Chinese characters arrive whole.
    open(plainPage(base(), QStringLiteral("帮助中心"),
                   QStringLiteral("&text=")
                       + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral(
                           "做任务前请先绑定淘宝账号。任务完成后上传截图，商家审核通过即可获得金币。")))));
    EXPECT_EQ(view->title(), QStringLiteral("帮助中心"));
    EXPECT_TRUE(titles.contains(QStringLiteral("帮助中心")));
    // Scripts run in the page and their result comes back as a value: 6 * 7 gives 42.
    EXPECT_EQ(evaluate(view.get(), QStringLiteral("document.title + '|' + (6 * 7)")).toString(),
              QStringLiteral("帮助中心|42"));
    EXPECT_EQ(evaluate(view.get(), QStringLiteral("typeof qt")).toString(), QStringLiteral("undefined"))
        << "the page's own scripts cannot reach the link channel";
    // The screenshot waits until the page has drawn.
    ASSERT_TRUE(waitForDrawn(view.get()));
    saveGallery(view.get(), QStringLiteral("webview_loaded_page"));
}

TEST_F(WebViewTest, ScrollingCanBeTurnedOffWhileLinksStillWork)
{
    // window.scrollY is the page's own scroll position, read through a script.
    auto scrollTop = [&] { return evaluate(view.get(), QStringLiteral("window.scrollY")).toInt(); };
    auto wheel = [&] {
        // Wheel events go to the engine view's focus proxy, the widget that takes its input.
        QWidget *target = view->engineView()->focusProxy();
        const QPoint at(150, 300);
        // An angle delta of -360 is three notches downward, at 120 per notch.
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };

    // Turned off before the page loads, so it holds from the start.
    view->setScrollEnabled(false);
    open(linksPage(base(), QStringLiteral("openqq://10001"), QStringLiteral("anchor")));
    // A 3000 px body gives the page room to scroll.
    evaluate(view.get(), QStringLiteral("document.body.style.height = '3000px'; true"));
    ASSERT_TRUE(waitForTapBox(view.get()));
    wheel();
    spin(400); // time for a scroll that must not happen
    // The wheel did not move the page.
    EXPECT_EQ(scrollTop(), 0);
    owner.asked.clear();
    tap(view.get());
    // Links still work while scrolling is off.
    EXPECT_TRUE(waitFor([&] { return owner.askedTexts().contains(QStringLiteral("openqq://10001")); }));

    view->setScrollEnabled(true);
    // The page takes the change in its own time: the wheel turns until it scrolls.
    EXPECT_TRUE(waitFor([&] {
        wheel();
        return scrollTop() > 0;
    }));
}

} // namespace
