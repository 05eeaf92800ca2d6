#include "foundation/screenkit/web/webview.h"

#include "foundation/screenkit/web/logging.h"
#include "foundation/service/serviceuseragent.h"
#include "platform/config.h"

#include <QFile>
#include <QResizeEvent>
#include <QTimer>
#include <QWebChannel>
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

bool isWebScheme(const QString &scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
           || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = a.scheme().toLower();
    if (scheme != b.scheme().toLower() || a.host().isEmpty())
        return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

WebView::NavigationType fromEngine(int type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked:
        return WebView::NavigationTypeLinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted:
        return WebView::NavigationTypeFormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward:
        return WebView::NavigationTypeBackForward;
    case QWebEnginePage::NavigationTypeReload:
        return WebView::NavigationTypeReload;
    default:
        return WebView::NavigationTypeOther;
    }
}

WebView::NavigationType fromScript(const QString &kind)
{
    if (kind == QLatin1String("link"))
        return WebView::NavigationTypeLinkClicked;
    if (kind == QLatin1String("form"))
        return WebView::NavigationTypeFormSubmitted;
    if (kind == QLatin1String("reload"))
        return WebView::NavigationTypeReload;
    if (kind == QLatin1String("traverse"))
        return WebView::NavigationTypeBackForward;
    return WebView::NavigationTypeOther;
}

// Sends the web authentication key as the user agent to the service's own hosts, on page and
// frame loads only. The engine keeps a header set here on every hop of a redirect, and setting it
// back on a later hop has no effect: the key stays off every request whose redirects the web view
// cannot stop before they are followed. Page and frame loads are checked hop by hop in
// WebView::acceptNavigation; images, scripts and page requests of a service page go with the
// engine's own user agent.
class ServiceUserAgentInterceptor final : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const auto type = info.resourceType();
        if (type != QWebEngineUrlRequestInfo::ResourceTypeMainFrame
            && type != QWebEngineUrlRequestInfo::ResourceTypeSubFrame)
            return;
        const QString userAgent = serviceUserAgent();
        if (!userAgent.isEmpty() && WebView::isServiceUrl(info.requestUrl()))
            info.setHttpHeader(QByteArrayLiteral("User-Agent"), userAgent.toUtf8());
    }
};

ServiceUserAgentInterceptor *userAgentInterceptor()
{
    // Lives for the process: pages of every web view hold it.
    static auto *interceptor = new ServiceUserAgentInterceptor;
    return interceptor;
}

QString webChannelClientScript()
{
    static const QString source = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCCritical(lcWeb) << "the web channel client library is missing; links cannot be read";
            return QString();
        }
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

} // namespace

class WebViewPage final : public QWebEnginePage
{
public:
    WebViewPage(WebView *owner, QWebEngineProfile *profile) : QWebEnginePage(profile, owner), m_owner(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return m_owner->acceptNavigation(url, type, isMainFrame);
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        // New windows are read by the link script; anything that slips past it opens nothing.
        qCInfo(lcWeb) << "a page asked for a new window; none is opened";
        return nullptr;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int line,
                                  const QString &source) override
    {
        qCDebug(lcWeb).noquote() << "page console:" << message << source << line;
    }

private:
    WebView *m_owner;
};

class WebViewBridge final : public QObject
{
    Q_OBJECT

public:
    explicit WebViewBridge(WebView *owner) : QObject(owner), m_owner(owner) {}

public Q_SLOTS:
    void navigationRequested(const QString &url, const QString &frameOrigin, bool isMainFrame, const QString &kind,
                             bool newWindow)
    {
        // Handled once the channel has finished delivering the message: the owner may show an
        // alert, start a load or let the view go.
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, url, frameOrigin, isMainFrame, kind, newWindow] {
                owner->linkRequested(url, frameOrigin, isMainFrame, kind, newWindow);
            },
            Qt::QueuedConnection);
    }

private:
    WebView *m_owner;
};

bool WebViewDelegate::shouldStartLoad(WebView *, const QString &, WebView::NavigationType, bool)
{
    return true;
}

void WebViewDelegate::webViewDidStartLoad(WebView *) {}
void WebViewDelegate::webViewDidFinishLoad(WebView *) {}
void WebViewDelegate::didFailLoadWithError(WebView *, const WebViewError &) {}

void WebView::clearHttpCache()
{
    QWebEngineProfile::defaultProfile()->clearHttpCache();
}

WebView::WebView(QWidget *parent)
    : QWidget(parent), m_view(new QWebEngineView(this)), m_channel(new QWebChannel(this)),
      m_bridge(new WebViewBridge(this)), m_loadTimer(new QTimer(this))
{
    m_page = new WebViewPage(this, QWebEngineProfile::defaultProfile());
    m_page->setUrlRequestInterceptor(userAgentInterceptor());
    QWebEngineSettings *settings = m_page->settings();
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);

    m_channel->registerObject(QStringLiteral("twkWebLinks"), m_bridge);
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    installScripts();

    m_loadTimer->setSingleShot(true);
    connect(m_loadTimer, &QTimer::timeout, this, &WebView::onLoadTimeout);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebView::onLoadingChanged);
    connect(m_page, &QWebEnginePage::loadProgress, this, &WebView::onLoadProgress);
    connect(m_page, &QWebEnginePage::titleChanged, this, &WebView::titleChanged);
    connect(m_page, &QWebEnginePage::contentsSizeChanged, this,
            [this](const QSizeF &size) { Q_EMIT contentsSizeChanged(size.toSize()); });
}

WebView::~WebView()
{
    m_delegate = nullptr;
    // The page goes before the view and the channel it refers to.
    m_view->setPage(nullptr);
    delete m_page;
    m_page = nullptr;
}

void WebView::installScripts()
{
    QWebEngineScript links;
    links.setName(QStringLiteral("twk-links"));
    links.setWorldId(QWebEngineScript::ApplicationWorld);
    links.setInjectionPoint(QWebEngineScript::DocumentCreation);
    links.setRunsOnSubFrames(true);
    links.setSourceCode(webChannelClientScript() + QLatin1Char('\n') + QString::fromUtf8(kLinkScript));
    m_page->scripts().insert(links);

    QWebEngineScript open;
    open.setName(QStringLiteral("twk-open"));
    open.setWorldId(QWebEngineScript::MainWorld);
    open.setInjectionPoint(QWebEngineScript::DocumentCreation);
    open.setRunsOnSubFrames(true);
    open.setSourceCode(QString::fromUtf8(kOpenScript));
    m_page->scripts().insert(open);
}

bool WebView::isServiceUrl(const QUrl &url)
{
    if (!isWebScheme(url.scheme()))
        return false;
    const Config &config = Config::instance();
    for (const QString &base : {config.apiBase(), config.webHost()}) {
        if (sameOrigin(url, QUrl(base)))
            return true;
    }
    return false;
}

void WebView::loadRequest(const QString &addressText, quint64 cachePolicy)
{
    const QUrl url(addressText.trimmed());
    if (addressText.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        qCInfo(lcWeb) << "not an address; nothing loads";
        return;
    }
    if (!askDelegate(addressText, NavigationTypeOther, true))
        return;
    if (!isWebScheme(url.scheme())) {
        qCInfo(lcWeb) << "only http and https load; refused a" << url.scheme() << "address";
        return;
    }
    QWebEngineHttpRequest request(url);
    m_mainRequest = url;
    if (cachePolicy == ReloadIgnoringLocalCacheData) {
        // The engine's cache treats these request headers as "fetch again, do not use the cache".
        request.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));
        request.setHeader(QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache"));
    }
    // ReturnCacheDataElseLoad has no equivalent the engine lets us ask for: a fresh cached copy
    // is used, a stale one is checked with the server, as for the protocol's own policy.
    m_page->load(request);
}

void WebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    m_page->setHtml(html, baseUrl);
}

bool WebView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_page->history()->canGoForward();
}

void WebView::goBack()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebView::goForward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

void WebView::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void WebView::stopLoading()
{
    m_page->triggerAction(QWebEnginePage::Stop);
}

QUrl WebView::url() const
{
    return m_page->url();
}

QString WebView::title() const
{
    return m_page->title();
}

QSize WebView::contentsSize() const
{
    return m_page->contentsSize().toSize();
}

void WebView::evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> callback)
{
    m_page->runJavaScript(script, QWebEngineScript::MainWorld, std::move(callback));
}

void WebView::setScrollEnabled(bool enabled)
{
    if (m_scrollEnabled == enabled)
        return;
    m_scrollEnabled = enabled;
    applyScrollEnabled();
}

void WebView::applyScrollEnabled()
{
    QWebEngineScriptCollection &scripts = m_page->scripts();
    const QList<QWebEngineScript> existing = scripts.find(kNoScrollScriptName);
    for (const QWebEngineScript &script : existing)
        scripts.remove(script);
    if (!m_scrollEnabled) {
        QWebEngineScript noScroll;
        noScroll.setName(kNoScrollScriptName);
        noScroll.setWorldId(QWebEngineScript::ApplicationWorld);
        noScroll.setInjectionPoint(QWebEngineScript::DocumentReady);
        noScroll.setRunsOnSubFrames(false);
        noScroll.setSourceCode(QString::fromUtf8(kNoScrollOn));
        scripts.insert(noScroll);
    }
    m_page->runJavaScript(QString::fromUtf8(m_scrollEnabled ? kNoScrollOff : kNoScrollOn),
                          QWebEngineScript::ApplicationWorld);
}

void WebView::setPageBackgroundColor(const QColor &color)
{
    m_page->setBackgroundColor(color);
}

void WebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

bool WebView::pageIsService() const
{
    return isServiceUrl(m_page->url());
}

bool WebView::askDelegate(const QString &rawText, NavigationType navigationType, bool isMainFrame)
{
    return m_delegate ? m_delegate->shouldStartLoad(this, rawText, navigationType, isMainFrame) : true;
}

bool WebView::acceptNavigation(const QUrl &url, int engineType, bool isMainFrame)
{
    const QString scheme = url.scheme().toLower();
    if (engineType == QWebEnginePage::NavigationTypeTyped) {
        // Only our own loads are typed; loadRequest has asked the owner already.
        const bool ours = isWebScheme(scheme) || scheme == QLatin1String("data") || scheme == QLatin1String("about");
        if (!ours)
            qCWarning(lcWeb) << "refused a load of a" << scheme << "address";
        else if (isMainFrame)
            m_mainRequest = url;
        return ours;
    }
    if (engineType == QWebEnginePage::NavigationTypeRedirect && !redirectKeepsKeyHome(url, isMainFrame))
        return false;
    if (scheme == QLatin1String("about")) {
        const QString path = url.path();
        return path == QLatin1String("blank") || path == QLatin1String("srcdoc");
    }
    if (!isWebScheme(scheme)) {
        // The link script hands these over as written; one that reaches the engine came from
        // where the script does not look (another origin's frame) and is never followed.
        qCWarning(lcWeb) << "refused a" << scheme << "navigation that bypassed the link reader";
        return false;
    }
    if (!pageIsService())
        return true;
    if (!isMainFrame) {
        // The engine does not say which frame started a frame's navigation, and a frame from
        // another host inside a service page must not reach the owner: frames follow web links
        // inside themselves. Their command links still reach the owner through the link reader,
        // which knows the sending frame's origin.
        return true;
    }
    const bool accepted = askDelegate(url.toString(QUrl::FullyEncoded), fromEngine(engineType), isMainFrame);
    if (accepted)
        m_mainRequest = url;
    return accepted;
}

bool WebView::redirectKeepsKeyHome(const QUrl &target, bool isMainFrame)
{
    if (isServiceUrl(target) || serviceUserAgent().isEmpty()) {
        if (isMainFrame)
            m_mainRequest = target;
        return true;
    }
    if (isMainFrame) {
        if (!isServiceUrl(m_mainRequest)) {
            m_mainRequest = target;
            return true;
        }
        // Followed, the redirect would carry the key to the other host: the target is loaded
        // afresh instead, as a load of its own that goes without the key.
        if (pageIsService() && !askDelegate(target.toString(QUrl::FullyEncoded), NavigationTypeOther, true))
            return false;
        qCInfo(lcWeb) << "a service page redirected to another host; loading it afresh";
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                m_mainRequest = target;
                m_page->load(target);
            },
            Qt::QueuedConnection);
        return false;
    }
    // The engine does not say where a frame's redirect comes from; one that may carry the key
    // away is not followed.
    qCWarning(lcWeb) << "refused a frame's redirect to a host outside the service";
    return false;
}

void WebView::linkRequested(const QString &rawText, const QString &frameOrigin, bool isMainFrame, const QString &kind,
                            bool newWindow)
{
    const QUrl url(rawText);
    const bool web = isWebScheme(url.scheme());
    const bool fromService = pageIsService() && isServiceUrl(QUrl(frameOrigin + QLatin1Char('/')));
    if (!fromService) {
        if (web && newWindow && kind == QLatin1String("link")) {
            m_page->load(url);
            return;
        }
        qCWarning(lcWeb).noquote() << "refused a link from a page outside the service:" << url.scheme() << "link on"
                                   << frameOrigin;
        return;
    }
    if (!askDelegate(rawText, fromScript(kind), isMainFrame))
        return;
    if (web && newWindow)
        m_page->load(url); // the phone shows a new window's page in the same view
}

// Loads are followed through loadingChanged, not loadFinished: the engine signals
// loadFinished(false) for every navigation it was told to refuse, which is no failure.
void WebView::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_loading = true;
        m_timedOut = false;
        m_loadTimer->start(Config::instance().webLoadTimeoutMs());
        if (m_delegate)
            m_delegate->webViewDidStartLoad(this);
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_loading = false;
        m_loadTimer->stop();
        if (m_delegate)
            m_delegate->webViewDidFinishLoad(this);
        Q_EMIT loadEnded(true);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_loading = false;
        m_loadTimer->stop();
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    m_loading = false;
    m_loadTimer->stop();
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // The server answered with an error status and a page of its own, which is shown:
        // the phone counts that as a finished load.
        qCInfo(lcWeb) << "page answered with HTTP status" << info.errorCode();
        if (m_delegate)
            m_delegate->webViewDidFinishLoad(this);
        Q_EMIT loadEnded(true);
        return;
    }
    constexpr int aborted = -3; // the engine's "stopped before it finished"
    if (m_timedOut || info.errorCode() == aborted) {
        qCDebug(lcWeb) << "load ended without a failure to report:" << info.errorCode();
        return;
    }
    WebViewError error;
    switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpErrorDomain:
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::DnsErrorDomain:
        error.kind = WebViewError::Kind::Network;
        break;
    case QWebEngineLoadingInfo::CertificateErrorDomain:
        error.kind = WebViewError::Kind::Certificate;
        break;
    default:
        error.kind = WebViewError::Kind::Other;
        break;
    }
    error.code = info.errorCode();
    error.description = info.errorString();
    error.url = info.url();
    qCInfo(lcWeb) << "load failed:" << error.code << error.description;
    if (m_delegate)
        m_delegate->didFailLoadWithError(this, error);
    Q_EMIT loadEnded(false);
}

void WebView::onLoadProgress(int)
{
    if (m_loading)
        m_loadTimer->start(); // the interval set when the load started
}

void WebView::onLoadTimeout()
{
    if (!m_loading)
        return;
    m_timedOut = true;
    m_loading = false;
    WebViewError error;
    error.kind = WebViewError::Kind::TimedOut;
    error.code = WebViewError::TimedOutCode;
    error.description = QStringLiteral("请求超时。");
    error.url = m_page->requestedUrl();
    qCInfo(lcWeb) << "load timed out after" << m_loadTimer->interval() << "ms";
    m_page->triggerAction(QWebEnginePage::Stop);
    if (m_delegate)
        m_delegate->didFailLoadWithError(this, error);
    Q_EMIT loadEnded(false);
}

#include "webview.moc"
