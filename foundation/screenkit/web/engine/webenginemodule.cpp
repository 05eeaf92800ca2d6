// The web engine module: QtWebEngine behind the seam of webengine.h, loaded by the first web
// view. It links Qt only; everything it must know of the service comes through the seam.
#include "foundation/screenkit/web/webengine.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebChannel>
#include <QWebEngineCookieStore>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

Q_LOGGING_CATEGORY(lcWebEngine, "twk.screenkit.web.engine")

// Runs in a world of its own in every frame (after the web channel's client library). It reads
// links before the engine parses them, cancels every navigation that would leave http(s), and
// hands the text over the channel. The Navigation API's "navigate" event (in the engine since
// Chromium 102, which QtWebEngine 6.4 is built on) sees every navigation a document starts in
// its own frame: anchors, location changes, forms. New windows are read from the click itself
// and from window.open. Frames have no channel of their own: they post to the top frame's copy
// of this script, which takes the sender's origin from the browser.
const char kLinkScript[] = R"JS(
(function () {
    'use strict';
    var isTop = window === window.top;
    var queue = [];
    var bridge = null;
    var lastAnchor = null;
    var lastAnchorText = null;

    function deliver(m) {
        bridge.navigationRequested(m.url, m.origin, m.mainFrame, m.kind, m.newWindow);
    }
    function hand(m) {
        if (bridge) deliver(m); else queue.push(m);
    }
    function report(url, kind, newWindow) {
        var m = {url: String(url), kind: kind, newWindow: !!newWindow};
        if (isTop) {
            m.origin = location.origin;
            m.mainFrame = true;
            hand(m);
            return;
        }
        try { window.top.postMessage({twkWebLink: m}, '*'); } catch (e) {}
    }
    // The address parser lower-cases a scheme ('Tsk://AbC' becomes 'tsk://AbC'): where the
    // written text is at hand and means the same address, it goes over as written.
    function asWritten(raw, url) {
        if (typeof raw !== 'string' || !/^[a-z][a-z0-9+.\-]*:[^\x00-\x20]*$/i.test(raw)) return url;
        try { return new URL(raw, document.baseURI).href === url ? raw : url; } catch (e) { return url; }
    }
    function staysInPlace(url) {
        return /^(https?|about):/i.test(url);
    }
    function frameNamed(doc, name) {
        try {
            var frames = doc.querySelectorAll('iframe[name], frame[name]');
            for (var i = 0; i < frames.length; ++i)
                if (frames[i].getAttribute('name') === name) return true;
        } catch (e) {}
        return false;
    }
    function opensWindow(target) {
        if (!target) return false;
        var t = target.toLowerCase();
        if (t === '_self' || t === '_parent' || t === '_top') return false;
        if (t === '_blank') return true;
        if (target === window.name || frameNamed(document, target)) return false;
        try { if (frameNamed(window.top.document, target)) return false; } catch (e) {}
        return true;
    }

    if (isTop) {
        window.addEventListener('message', function (e) {
            var d = e.data;
            if (!e.isTrusted || !d || typeof d !== 'object' || !d.twkWebLink || !e.source || e.source === window)
                return;
            try { if (e.source.top !== window) return; } catch (x) { return; }
            e.stopImmediatePropagation();
            var m = d.twkWebLink;
            hand({url: String(m.url), kind: String(m.kind), newWindow: !!m.newWindow,
                  origin: e.origin, mainFrame: false});
        }, true);
        if (typeof qt !== 'undefined' && qt.webChannelTransport) {
            new QWebChannel(qt.webChannelTransport, function (channel) {
                bridge = channel.objects.twkWebLinks;
                queue.splice(0).forEach(deliver);
            });
        }
    }

    window.addEventListener('click', function (e) {
        var a = e.target && e.target.closest ? e.target.closest('a[href], area[href]') : null;
        if (!a) return;
        // A javascript: link would replace the document with whatever its script returns; the
        // navigate event never sees it.
        if (/^[\x00-\x20]*javascript:/i.test(a.getAttribute('href'))) {
            e.preventDefault();
            return;
        }
        lastAnchor = a.href;
        lastAnchorText = a.getAttribute('href');
        setTimeout(function () { lastAnchor = null; lastAnchorText = null; }, 0);
        var target = a.getAttribute('target');
        if (target === null) {
            var base = document.querySelector('base[target]');
            target = base ? base.getAttribute('target') : '';
        }
        if (!opensWindow(String(target).trim())) return;
        e.preventDefault();
        report(asWritten(a.getAttribute('href'), a.href), 'link', true);
    }, true);

    if (window.navigation && typeof window.navigation.addEventListener === 'function') {
        window.navigation.addEventListener('navigate', function (e) {
            var url = e.destination.url;
            if (staysInPlace(url) || !e.cancelable) return;
            e.preventDefault();
            var kind = e.formData ? 'form'
                     : e.navigationType === 'reload' ? 'reload'
                     : e.navigationType === 'traverse' ? 'traverse'
                     : url === lastAnchor ? 'link' : 'other';
            report(kind === 'link' ? asWritten(lastAnchorText, url) : url, kind, false);
        });
    }

    window.addEventListener('twkwebopen', function (e) {
        var text = typeof e.detail === 'string' ? e.detail : '';
        if (!text) return;
        var url;
        try { url = new URL(text, document.baseURI).href; } catch (x) { return; }
        report(asWritten(text, url), 'other', true);
    }, true);
})();
)JS";

// window.open lives in the page's own world: it is replaced there by a call that hands the
// address to the link script.
const char kOpenScript[] = R"JS(
(function () {
    var open = function (url) {
        var text = url === undefined || url === null ? '' : String(url);
        window.dispatchEvent(new CustomEvent('twkwebopen', {detail: text}));
        return null;
    };
    try {
        Object.defineProperty(window, 'open', {value: open, writable: true, configurable: true});
    } catch (e) {
        window.open = open;
    }
})();
)JS";

const char kNoScrollOn[] = R"JS(
(function () {
    if (document.getElementById('twk-no-scroll')) return;
    var s = document.createElement('style');
    s.id = 'twk-no-scroll';
    s.textContent = 'html, body { overflow: hidden !important; }';
    (document.head || document.documentElement).appendChild(s);
})();
)JS";

const char kNoScrollOff[] = R"JS(
(function () {
    var s = document.getElementById('twk-no-scroll');
    if (s) s.remove();
})();
)JS";

const QString kNoScrollScriptName = QStringLiteral("twk-no-scroll");

// A focused frame shows as its element in the document above it: blurring that takes the focus
// out of the frame too.
const char kBlurFocused[] = R"JS(
(function () {
    var e = document.activeElement;
    if (e && e !== document.body && e !== document.documentElement && typeof e.blur === 'function') e.blur();
})();
)JS";

QtMessageHandler g_outerMessageHandler = nullptr;

// When it starts, Qt WebEngine reports its graphics set-up (a multi-line dump), a sandbox turned
// off, and, from its GPU thread, that no GL backend was found (none is wanted: pages draw in
// software). Notes for a developer, not for the terminal of every run: they go to this module's
// debug output. Everything else passes on as it came.
void engineMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QStringList notes{QStringLiteral("Sandboxing disabled by user."),
                                   QStringLiteral("No suitable graphics backend found")};
    const char *category = context.category ? context.category : "default";
    const bool note = type != QtFatalMsg && type != QtCriticalMsg
                      && (qstrcmp(category, "qt.webenginecontext") == 0
                          || (qstrcmp(category, "default") == 0 && notes.contains(message.trimmed())));
    if (!note) {
        g_outerMessageHandler(type, context, message);
        return;
    }
    // A message logged in here would bypass every handler: the note is handed on as it is.
    if (!lcWebEngine().isDebugEnabled())
        return;
    const QMessageLogContext routed(context.file, context.line, context.function, lcWebEngine().categoryName());
    g_outerMessageHandler(QtDebugMsg, routed, message.trimmed());
}

WebEngineModule::UserAgentFor g_userAgentFor = nullptr;

// Sends the user agent the web view chose (the web key to the service's own hosts) on page
// and frame loads only. The engine keeps a header set here on every hop of a redirect, and
// setting it back on a later hop has no effect: the key stays off every request whose redirects
// the web view cannot stop before they are followed. Page and frame loads are checked hop by
// hop in the web view; images, scripts and page requests go with the engine's own user agent.
class UserAgentInterceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const auto type = info.resourceType();
        if (!g_userAgentFor
            || (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame
                && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame))
            return;
        const QByteArray userAgent = g_userAgentFor(info.requestUrl());
        if (!userAgent.isEmpty())
            info.setHttpHeader(QByteArrayLiteral("User-Agent"), userAgent);
    }
};

UserAgentInterceptor *userAgentInterceptor()
{
    // Lives for the process: pages of every web view hold it.
    static auto *interceptor = new UserAgentInterceptor;
    return interceptor;
}

QString webChannelClientScript()
{
    static const QString source = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCCritical(lcWebEngine) << "the web channel client library is missing; links cannot be read";
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

WebEngineHost::Navigation fromEngine(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebEngineHost::Navigation::LinkClicked;
    case QWebEnginePage::NavigationTypeTyped:
        return WebEngineHost::Navigation::Typed;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebEngineHost::Navigation::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebEngineHost::Navigation::BackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebEngineHost::Navigation::Reload;
    case QWebEnginePage::NavigationTypeRedirect:
        return WebEngineHost::Navigation::Redirect;
    default:
        return WebEngineHost::Navigation::Other;
    }
}

WebEngineHost::Loading fromEngine(const QWebEngineLoadingInfo &info)
{
    using Loading = WebEngineHost::Loading;
    Loading loading;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        loading.status = Loading::Status::Started;
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        loading.status = Loading::Status::Succeeded;
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        loading.status = Loading::Status::Stopped;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        loading.status = Loading::Status::Failed;
        break;
    }
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::NoErrorDomain:
        loading.domain = Loading::Domain::None;
        break;
    case QWebEngineLoadingInfo::InternalErrorDomain:
        loading.domain = Loading::Domain::Internal;
        break;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
        loading.domain = Loading::Domain::Connection;
        break;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        loading.domain = Loading::Domain::Certificate;
        break;
    case QWebEngineLoadingInfo::HttpErrorDomain:
        loading.domain = Loading::Domain::Http;
        break;
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
        loading.domain = Loading::Domain::HttpStatusCode;
        break;
    case QWebEngineLoadingInfo::DnsErrorDomain:
        loading.domain = Loading::Domain::Dns;
        break;
    default:
        loading.domain = Loading::Domain::Other;
        break;
    }
    loading.errorCode = info.errorCode();
    loading.errorString = info.errorString();
    loading.url = info.url();
    return loading;
}

// Where pages load. The engine empties a profile's cache and then, whenever the emptying ends,
// rebuilds the profile's network context under its pages: a page whose answer arrives at that
// moment never shows it, and its view loads nothing more. So no cache is emptied under a page.
// A clearing moves pages to a profile of their own that keeps no cache (each page at its next
// load), and the profile with the cache is emptied once the last of its pages is gone. Cookies
// the pages set before, and those the old pages still set, follow them.
class PageProfiles
{
public:
    static PageProfiles &instance()
    {
        static PageProfiles profiles;
        return profiles;
    }

    QWebEngineProfile *current() const { return m_cacheless ? m_cacheless : QWebEngineProfile::defaultProfile(); }
    bool isCurrent(const QWebEnginePage *page) const { return page->profile() == current(); }

    void pageMade(const QWebEngineProfile *profile)
    {
        if (profile != QWebEngineProfile::defaultProfile())
            return;
        ++m_pagesWithCache;
        if (!m_cacheUsed) {
            m_cacheUsed = true;
            followCookies();
        }
    }

    void pageGone(const QWebEngineProfile *profile)
    {
        if (profile != QWebEngineProfile::defaultProfile() || --m_pagesWithCache > 0 || !m_cacheless)
            return;
        // Once the page has gone for good: the engine still holds it while its destructor runs.
        QMetaObject::invokeMethod(
            qApp, [] { instance().emptyCacheIfUnused(); }, Qt::QueuedConnection);
    }

    void turnCacheOff()
    {
        if (m_cacheless)
            return;
        // Off the record as the default profile, and like it for the rest of the process: the
        // engine deletes it when it shuts down.
        m_cacheless = new QWebEngineProfile;
        m_cacheless->setHttpCacheType(QWebEngineProfile::NoCache);
        for (const QNetworkCookie &cookie : std::as_const(m_cookies))
            m_cacheless->cookieStore()->setCookie(cookie);
        emptyCacheIfUnused();
    }

private:
    // The cookies of the profile with the cache as they change, and after a clearing into the
    // profile without one.
    void followCookies()
    {
        QWebEngineCookieStore *store = QWebEngineProfile::defaultProfile()->cookieStore();
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, store, [this](const QNetworkCookie &cookie) {
            forget(cookie);
            m_cookies.append(cookie);
            if (m_cacheless)
                m_cacheless->cookieStore()->setCookie(cookie);
        });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, store, [this](const QNetworkCookie &cookie) {
            forget(cookie);
            if (m_cacheless)
                m_cacheless->cookieStore()->deleteCookie(cookie);
        });
    }

    void forget(const QNetworkCookie &cookie)
    {
        m_cookies.removeIf([&](const QNetworkCookie &known) { return known.hasSameIdentifier(cookie); });
    }

    void emptyCacheIfUnused()
    {
        if (m_pagesWithCache > 0 || !m_cacheUsed || m_cacheEmptied)
            return;
        m_cacheEmptied = true;
        // No page is left to set or need a cookie there; what the emptying does to them stays there.
        QWebEngineCookieStore *store = QWebEngineProfile::defaultProfile()->cookieStore();
        QObject::disconnect(store, nullptr, store, nullptr);
        QWebEngineProfile::defaultProfile()->clearHttpCache();
    }

    QWebEngineProfile *m_cacheless = nullptr;
    int m_pagesWithCache = 0;
    bool m_cacheUsed = false;
    bool m_cacheEmptied = false;
    QList<QNetworkCookie> m_cookies;
};

class EnginePage final : public QWebEnginePage
{
public:
    EnginePage(WebEngineHost *host, QObject *parent)
        : QWebEnginePage(PageProfiles::instance().current(), parent), m_host(host)
    {
        PageProfiles::instance().pageMade(profile());
    }

    ~EnginePage() override { PageProfiles::instance().pageGone(profile()); }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return m_host->acceptNavigation(url, fromEngine(type), isMainFrame);
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        // New windows are read by the link script; anything that slips past it opens nothing.
        qCInfo(lcWebEngine) << "a page asked for a new window; none is opened";
        return nullptr;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int line,
                                  const QString &source) override
    {
        qCDebug(lcWebEngine).noquote() << "page console:" << message << source << line;
    }

private:
    WebEngineHost *m_host;
};

} // namespace

// Receives the link script's messages over the web channel.
class WebEngineLinkBridge final : public QObject
{
    Q_OBJECT

public:
    WebEngineLinkBridge(WebEngineHost *host, QObject *parent) : QObject(parent), m_host(host) {}

public Q_SLOTS:
    void navigationRequested(const QString &url, const QString &frameOrigin, bool isMainFrame, const QString &kind,
                             bool newWindow)
    {
        // Handled once the channel has finished delivering the message: the owner may show an
        // alert, start a load or let the view go (and this bridge with it).
        QMetaObject::invokeMethod(
            this,
            [host = m_host, url, frameOrigin, isMainFrame, kind, newWindow] {
                host->linkRequested(url, frameOrigin, isMainFrame, kind, newWindow);
            },
            Qt::QueuedConnection);
    }

private:
    WebEngineHost *m_host;
};

namespace {

class EngineWebPage final : public WebEnginePage
{
public:
    EngineWebPage(WebEngineHost *host, QWidget *parent)
        : m_host(host), m_view(new QWebEngineView(parent)), m_channel(new QWebChannel(m_view)),
          m_bridge(new WebEngineLinkBridge(host, m_view))
    {
        m_view->setContextMenuPolicy(Qt::NoContextMenu);
        m_channel->registerObject(QStringLiteral("twkWebLinks"), m_bridge);
        m_page = makePage();
        m_view->setPage(m_page);
    }

    ~EngineWebPage() override
    {
        // The pages go before the view and the channel they refer to, and tell nobody: the page
        // and one a clearing left behind that is still to be deleted.
        QObject::disconnect(m_page, nullptr, m_view, nullptr);
        m_view->setPage(nullptr);
        qDeleteAll(m_view->findChildren<QWebEnginePage *>(Qt::FindDirectChildrenOnly));
        delete m_view;
    }

    QWidget *widget() const override { return m_view; }

    void load(const QUrl &url, const Headers &headers) override
    {
        QWebEngineHttpRequest request(url);
        for (const auto &[name, value] : headers)
            request.setHeader(name, value);
        moveToCurrentProfile();
        m_page->load(request);
    }

    void setHtml(const QString &html, const QUrl &baseUrl) override
    {
        moveToCurrentProfile();
        m_page->setHtml(html, baseUrl);
    }

    void trigger(Action action) override
    {
        switch (action) {
        case Action::Back:
            m_page->triggerAction(QWebEnginePage::Back);
            break;
        case Action::Forward:
            m_page->triggerAction(QWebEnginePage::Forward);
            break;
        case Action::Reload:
            if (reloadsOnCurrentProfile())
                break;
            m_page->triggerAction(QWebEnginePage::Reload);
            break;
        case Action::Stop:
            m_page->triggerAction(QWebEnginePage::Stop);
            break;
        }
    }

    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    bool canGoForward() const override { return m_page->history()->canGoForward(); }
    QUrl url() const override { return m_page->url(); }
    QUrl requestedUrl() const override { return m_page->requestedUrl(); }
    QString title() const override { return m_page->title(); }
    QSizeF contentsSize() const override { return m_page->contentsSize(); }

    void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback) override
    {
        if (callback)
            m_page->runJavaScript(script, QWebEngineScript::MainWorld, std::move(callback));
        else
            m_page->runJavaScript(script, QWebEngineScript::MainWorld);
    }

    void setScrollEnabled(bool enabled) override
    {
        m_scrollEnabled = enabled;
        installNoScrollScript(m_page);
        m_page->runJavaScript(QString::fromUtf8(enabled ? kNoScrollOff : kNoScrollOn),
                              QWebEngineScript::ApplicationWorld);
    }

    void setBackgroundColor(const QColor &color) override
    {
        m_background = color;
        m_page->setBackgroundColor(color);
    }

    void blurFocusedElement() override
    {
        m_page->runJavaScript(QString::fromUtf8(kBlurFocused), QWebEngineScript::ApplicationWorld);
    }

private:
    // A page on the profile pages load in now, set up as every page of this view.
    EnginePage *makePage()
    {
        auto *page = new EnginePage(m_host, m_view);
        page->setUrlRequestInterceptor(userAgentInterceptor());
        QWebEngineSettings *settings = page->settings();
        settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        if (m_background.isValid())
            page->setBackgroundColor(m_background);
        page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
        installScripts(page);

        WebEngineHost *host = m_host;
        QObject::connect(page, &QWebEnginePage::loadingChanged, m_view,
                         [host](const QWebEngineLoadingInfo &info) { host->loadingChanged(fromEngine(info)); });
        QObject::connect(page, &QWebEnginePage::loadProgress, m_view,
                         [host](int progress) { host->loadProgress(progress); });
        QObject::connect(page, &QWebEnginePage::titleChanged, m_view,
                         [host](const QString &title) { host->pageTitleChanged(title); });
        QObject::connect(page, &QWebEnginePage::contentsSizeChanged, m_view,
                         [host](const QSizeF &size) { host->pageContentsSizeChanged(size); });
        return page;
    }

    // After a clearing of the cache, the next load goes on a new page of the profile without a
    // cache (the old page's history stays behind with it).
    void moveToCurrentProfile()
    {
        if (PageProfiles::instance().isCurrent(m_page))
            return;
        EnginePage *old = m_page;
        QObject::disconnect(old, nullptr, m_view, nullptr);
        old->triggerAction(QWebEnginePage::Stop);
        m_page = makePage();
        m_view->setPage(m_page);
        // Not at once: the load may be asked from within one of the old page's own signals.
        old->deleteLater();
    }

    // A page a clearing left on the profile with the cache loads its address again on a page
    // without one. Markup set by hand has no address to load: it reloads where it is.
    bool reloadsOnCurrentProfile()
    {
        // Markup's document shows its base address but was asked for as data.
        const QUrl url = m_page->url();
        if (PageProfiles::instance().isCurrent(m_page) || !isWebScheme(url.scheme())
            || !isWebScheme(m_page->requestedUrl().scheme()))
            return false;
        moveToCurrentProfile();
        m_page->load(url);
        return true;
    }

    void installScripts(QWebEnginePage *page)
    {
        QWebEngineScript links;
        links.setName(QStringLiteral("twk-links"));
        links.setWorldId(QWebEngineScript::ApplicationWorld);
        links.setInjectionPoint(QWebEngineScript::DocumentCreation);
        links.setRunsOnSubFrames(true);
        links.setSourceCode(webChannelClientScript() + QLatin1Char('\n') + QString::fromUtf8(kLinkScript));
        page->scripts().insert(links);

        QWebEngineScript open;
        open.setName(QStringLiteral("twk-open"));
        open.setWorldId(QWebEngineScript::MainWorld);
        open.setInjectionPoint(QWebEngineScript::DocumentCreation);
        open.setRunsOnSubFrames(true);
        open.setSourceCode(QString::fromUtf8(kOpenScript));
        page->scripts().insert(open);
        installNoScrollScript(page);
    }

    void installNoScrollScript(QWebEnginePage *page) const
    {
        QWebEngineScriptCollection &scripts = page->scripts();
        const QList<QWebEngineScript> existing = scripts.find(kNoScrollScriptName);
        for (const QWebEngineScript &script : existing)
            scripts.remove(script);
        if (m_scrollEnabled)
            return;
        QWebEngineScript noScroll;
        noScroll.setName(kNoScrollScriptName);
        noScroll.setWorldId(QWebEngineScript::ApplicationWorld);
        noScroll.setInjectionPoint(QWebEngineScript::DocumentReady);
        noScroll.setRunsOnSubFrames(false);
        noScroll.setSourceCode(QString::fromUtf8(kNoScrollOn));
        scripts.insert(noScroll);
    }

    WebEngineHost *m_host;
    QWebEngineView *m_view;
    QWebChannel *m_channel;
    WebEngineLinkBridge *m_bridge;
    EnginePage *m_page = nullptr;
    bool m_scrollEnabled = true;
    QColor m_background;
};

} // namespace

class TwkWebEngineModule final : public QObject, public WebEngineModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebEngineModule_iid)
    Q_INTERFACES(WebEngineModule)

public:
    void initialize(UserAgentFor userAgentFor) override
    {
        g_userAgentFor = userAgentFor;
        // The engine's view is a Qt Quick widget: with the software adaptation it paints into its
        // window's backing store, so the window keeps its native window and nothing loads GL (on a
        // machine without a GPU, Mesa's software renderer cost the start its time and memory).
        // The engine then turns Chromium's GPU off by itself. Before the first view only.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // For the rest of the process: the engine stays loaded.
        g_outerMessageHandler = qInstallMessageHandler(engineMessage);
    }

    std::unique_ptr<WebEnginePage> createPage(WebEngineHost *host, QWidget *parent) override
    {
        return std::make_unique<EngineWebPage>(host, parent);
    }

    void clearHttpCache() override { PageProfiles::instance().turnCacheOff(); }
};

#include "webenginemodule.moc"
