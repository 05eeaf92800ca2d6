// The web view tried as a page from another host would try it: the member's web key, the owner
// and the desktop stay out of its reach, whatever the page, its frames and its redirects do.

#include "webviewtest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

using namespace webtest;

const QString kKey = QStringLiteral("TWK-5be0c7d19a");

QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString redirect(const QUrl &base, int status, const QString &to)
{
    return base.toString() + QStringLiteral("web/redirect?status=") + QString::number(status) + QStringLiteral("&to=")
           + encoded(to);
}

QString header(const QJsonValue &request, const char *name)
{
    return request.toObject().value(QStringLiteral("headers")).toObject().value(QLatin1String(name)).toString();
}

// Rows are named after their case.
struct
{
    template<class Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return info.param.name;
    }
} const caseName{};

class OutsiderTest : public WebViewTest
{
protected:
    QUrl foreign() const { return foreignBase(base()); }
    QString foreignHost() const { return QStringLiteral("localhost:") + QString::number(base().port()); }

    // Every request the stub saw from the foreign host, on any path.
    QJsonArray foreignRequests() const
    {
        QJsonArray seen;
        for (const QJsonValue &request : stub().requests())
            if (header(request, "host") == foreignHost())
                seen.append(request);
        return seen;
    }
};

// ---------------------------------------------------------------------------------------------
// The key never reaches another host, whatever a service address redirects to.

struct RedirectCase
{
    const char *name;
    int status;
    // Builds the service page to open from the address that redirects and the foreign target.
    QString (*page)(const QUrl &service, const QString &redirecting);
    bool pageIsTheTarget; // the redirect is the page itself: the foreign page ends up shown
};

void PrintTo(const RedirectCase &c, std::ostream *os)
{
    *os << c.name;
}

QString directly(const QUrl &, const QString &redirecting)
{
    return redirecting;
}

QString asImage(const QUrl &service, const QString &redirecting)
{
    return rawPage(service, QStringLiteral("<img id=\"go\" src=\"%1\">").arg(redirecting.toHtmlEscaped()));
}

QString asFrame(const QUrl &service, const QString &redirecting)
{
    return rawPage(service, QStringLiteral("<iframe id=\"go\" src=\"%1\"></iframe>").arg(redirecting.toHtmlEscaped()));
}

QString asFetch(const QUrl &service, const QString &redirecting)
{
    return rawPage(service, QStringLiteral("<script>fetch(%1, {mode: 'no-cors'}).catch(function () {});</script>")
                                .arg(QStringLiteral("'") + redirecting + QStringLiteral("'")));
}

const RedirectCase kRedirects[] = {
    {"Page302", 302, directly, true},  {"Page307", 307, directly, true},  {"Page301", 301, directly, true},
    {"Image302", 302, asImage, false}, {"Image307", 307, asImage, false}, {"Frame302", 302, asFrame, false},
    {"Fetch307", 307, asFetch, false},
};

class RedirectTest : public OutsiderTest, public ::testing::WithParamInterface<RedirectCase>
{};

TEST_P(RedirectTest, TheKeyStaysWithTheServiceHosts)
{
    const RedirectCase &c = GetParam();
    setServiceUserAgent(kKey);
    // Addresses of this pass alone: the engine keeps a permanent redirect it has followed, and
    // a repeated run would otherwise never ask the stub again.
    const QString pass = QStringLiteral("&pass=") + QUuid::createUuid().toString(QUuid::Id128);
    const QString target = foreign().toString() + QStringLiteral("web/pixel?row=") + QLatin1String(c.name) + pass;
    const QString targetPage = plainPage(foreign(), QStringLiteral("arrived"), pass);
    const QString redirecting = redirect(base(), c.status, c.pageIsTheTarget ? targetPage : target) + pass;

    open(c.page(base(), redirecting));
    if (c.pageIsTheTarget) {
        ASSERT_TRUE(waitFor([&] { return view->title() == QStringLiteral("arrived"); }, 15000)) << stub().saw();
    }
    ASSERT_TRUE(waitFor([&] { return !stub().requests(QStringLiteral("web/redirect")).isEmpty(); }))
        << "the redirecting address was asked for\n"
        << stub().saw();
    spin(500); // a request to the other host that the redirect might still set off

    const QJsonArray hops = stub().requests(QStringLiteral("web/redirect"));
    ASSERT_FALSE(hops.isEmpty());
    if (c.pageIsTheTarget) {
        EXPECT_EQ(header(hops[0], "user-agent"), kKey) << "the service's own page hop goes with the key";
    }
    for (const QJsonValue &request : foreignRequests())
        EXPECT_NE(header(request, "user-agent"), kKey)
            << request.toObject().value(QStringLiteral("path")).toString().toStdString();
    if (c.pageIsTheTarget) {
        EXPECT_EQ(view->url(), QUrl(targetPage));
        EXPECT_TRUE(owner.failures.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(EachWay, RedirectTest, ::testing::ValuesIn(kRedirects), caseName);

TEST_F(OutsiderTest, RedirectsBetweenServiceAddressesKeepTheKey)
{
    setServiceUserAgent(kKey);
    const QString target = plainPage(base(), QStringLiteral("home"));
    open(redirect(base(), 302, target));
    ASSERT_TRUE(waitFor([&] { return view->title() == QStringLiteral("home"); }, 15000));
    EXPECT_EQ(header(stub().lastRequest(QStringLiteral("web/page")), "user-agent"), kKey);
}

// A named script a page runs on its own.
struct ScriptCase
{
    const char *name;
    const char *script;
};

void PrintTo(const ScriptCase &c, std::ostream *os)
{
    *os << c.name;
}

// ---------------------------------------------------------------------------------------------
// A frame from another host inside a service page: its navigations never reach the owner or the
// desktop.

const ScriptCase kFrameWays[] = {
    {"Location", "location.href = %1;"},
    {"Replace", "location.replace(%1);"},
    {"Form", "var f = document.createElement('form'); f.method = 'post'; f.action = %1;"
             " document.body.appendChild(f); f.submit();"},
    {"Anchor", "var a = document.createElement('a'); a.href = %1; document.body.appendChild(a); a.click();"},
};

class ForeignFrameTest : public OutsiderTest, public ::testing::WithParamInterface<ScriptCase>
{};

TEST_P(ForeignFrameTest, WebLinksStayInTheFrameAndAreNeverPutToTheOwner)
{
    DesktopHandlerSpy desktop({QStringLiteral("http"), QStringLiteral("https")});
    const QString next = plainPage(foreign(), QStringLiteral("next")) + QStringLiteral("&u=http://shang.qq.com/");
    const QString inner = QString::fromLatin1(GetParam().script).arg(QStringLiteral("'") + next + QStringLiteral("'"));
    const QString framed = rawPage(foreign(), QStringLiteral("<script>setTimeout(function () {") + inner
                                                  + QStringLiteral("}, 50);</script>"));
    const QString page =
        rawPage(base(), QStringLiteral("<iframe id=\"go\" src=\"%1\"></iframe>").arg(framed.toHtmlEscaped()));
    open(page);
    owner.asked.removeIf([&](const RecordingWebDelegate::Asked &asked) { return asked.rawText == page; });
    ASSERT_TRUE(waitFor([&] { return !stub().requests(QStringLiteral("web/page")).isEmpty(); }))
        << "the frame's own navigation loads inside it";
    spin(500);

    for (const RecordingWebDelegate::Asked &asked : owner.asked)
        EXPECT_FALSE(asked.rawText.contains(QLatin1String("shang.qq.com"))) << asked.rawText.toStdString();
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(WebView::isServiceUrl(view->url()));
}

INSTANTIATE_TEST_SUITE_P(EachWay, ForeignFrameTest, ::testing::ValuesIn(kFrameWays), caseName);

// ---------------------------------------------------------------------------------------------
// Addresses a page starts on its own that are not http(s): none loads, nothing leaves the app.

const ScriptCase kSchemes[] = {
    {"File", "location.href = 'file:///etc/hostname';"},
    {"Data", "location.href = 'data:text/html,<title>data</title>';"},
    {"Javascript", "var a = document.createElement('a'); a.href = 'javascript:document.title=\"js\"';"
                   " document.body.appendChild(a); a.click();"},
    {"Blob", "location.href = URL.createObjectURL(new Blob(['<title>blob</title>'], {type: 'text/html'}));"},
    {"MetaRefreshFile", "var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                        " m.content = '0;url=file:///etc/hostname'; document.head.appendChild(m);"},
    {"FormData", "var f = document.createElement('form'); f.action = 'data:text/html,<title>data</title>';"
                 " document.body.appendChild(f); f.submit();"},
};

class PageSchemeTest : public OutsiderTest, public ::testing::WithParamInterface<ScriptCase>
{};

TEST_P(PageSchemeTest, NoneLoadsAndNothingReachesTheDesktop)
{
    DesktopHandlerSpy desktop(
        {QStringLiteral("file"), QStringLiteral("data"), QStringLiteral("blob"), QStringLiteral("javascript")});
    for (const QUrl &host : {base(), foreign()}) {
        SCOPED_TRACE(host.host().toStdString());
        open(rawPage(host, QStringLiteral("<p>stay</p>"), QStringLiteral("stay")));
        const QUrl shown = view->url();
        evaluate(view.get(), QString::fromLatin1(GetParam().script) + QStringLiteral("; true"));
        spin(1000);
        EXPECT_EQ(view->url(), shown);
        EXPECT_EQ(view->title(), QStringLiteral("stay"));
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EachWay, PageSchemeTest, ::testing::ValuesIn(kSchemes), caseName);

// ---------------------------------------------------------------------------------------------
// Web navigations the top page itself starts on a service page are put to the owner as written.

const ScriptCase kTopWays[] = {
    {"Replace", "location.replace(%1);"},
    {"MetaRefresh", "var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                    " m.content = '0;url=' + %1; document.head.appendChild(m);"},
    {"Form", "var f = document.createElement('form'); f.method = 'post'; f.action = %1;"
             " document.body.appendChild(f); f.submit();"},
};

class ServiceTopTest : public OutsiderTest, public ::testing::WithParamInterface<ScriptCase>
{};

TEST_P(ServiceTopTest, IsPutToTheOwnerAndRefusable)
{
    const QString next = plainPage(base(), QStringLiteral("next"));
    owner.answer = [](const QString &text) { return !text.contains(QLatin1String("title=next")); };
    open(rawPage(base(), QStringLiteral("<p>stay</p>"), QStringLiteral("stay")));
    owner.asked.clear();
    evaluate(view.get(), QString::fromLatin1(GetParam().script).arg(QStringLiteral("'") + next + QStringLiteral("'"))
                             + QStringLiteral("; true"));
    ASSERT_TRUE(waitFor([&] { return !owner.asked.isEmpty(); }));
    spin(500);
    EXPECT_EQ(owner.asked.first().rawText, next);
    EXPECT_TRUE(owner.asked.first().isMainFrame);
    EXPECT_EQ(view->title(), QStringLiteral("stay"));
}

INSTANTIATE_TEST_SUITE_P(EachWay, ServiceTopTest, ::testing::ValuesIn(kTopWays), caseName);

// ---------------------------------------------------------------------------------------------
// The page's own scripts cannot forge a command link.

const ScriptCase kForgeries[] = {
    {"MessageNamingTheService",
     "var f = document.createElement('iframe'); document.body.appendChild(f);"
     " window.dispatchEvent(new MessageEvent('message', {data: {twkWebLink: {url: 'openqq://1', kind: 'link'}},"
     " origin: %1, source: f.contentWindow}));"},
    {"PostedFromTheFrame", "window.top.postMessage({twkWebLink: {url: 'openqq://2', kind: 'link'}}, '*');"},
    {"OverriddenOpen", "window.open = function () {}; window.dispatchEvent(new CustomEvent('twkwebopen',"
                       " {detail: 'openqq://3'}));"},
    {"PushState", "history.pushState({}, '', '/web/page?openqq://4');"},
};

class ForgeryTest : public OutsiderTest, public ::testing::WithParamInterface<ScriptCase>
{};

TEST_P(ForgeryTest, NothingReachesTheOwner)
{
    const QString origin = QStringLiteral("'") + base().toString().chopped(1) + QStringLiteral("'");
    QString script = QString::fromLatin1(GetParam().script);
    if (script.contains(QLatin1String("%1")))
        script = script.arg(origin);
    // A foreign page inside a service page, and a foreign page on its own.
    const QString framed = rawPage(foreign(), QStringLiteral("<script>") + script + QStringLiteral("</script>"));
    open(rawPage(base(), QStringLiteral("<iframe id=\"go\" src=\"%1\"></iframe>").arg(framed.toHtmlEscaped())));
    spin(800);
    open(framed);
    spin(800);
    for (const RecordingWebDelegate::Asked &asked : owner.asked)
        EXPECT_FALSE(asked.rawText.startsWith(QLatin1String("openqq"))) << asked.rawText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachWay, ForgeryTest, ::testing::ValuesIn(kForgeries), caseName);

// A foreign page framing a service page: the service frame's command links are not acted on,
// since the page around it is not the service's.
TEST_F(OutsiderTest, AServicePageFramedByAnotherHostSendsNoCommandLinks)
{
    const QString inner = linksPage(base(), QStringLiteral("openqq://5"), QStringLiteral("anchor"));
    open(rawPage(foreign(), QStringLiteral("<iframe id=\"go\" src=\"%1\"></iframe>").arg(inner.toHtmlEscaped())));
    ASSERT_TRUE(waitForTapBox(view.get()));
    owner.asked.clear();
    const LogCapture log;
    tap(view.get());
    ASSERT_TRUE(waitForRefusal(log)) << "the tap reached the link\n" << log.text().toStdString();
    spin(300); // anything else the tap might set off
    EXPECT_TRUE(owner.asked.isEmpty()) << owner.askedTexts().join(QLatin1Char(' ')).toStdString();
}

} // namespace
