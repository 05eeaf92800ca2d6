#include "foundation/screenkit/web/webview.h"

#include "foundation/screenkit/scrollsurface.h"
#include "foundation/screenkit/web/logging.h"
#include "foundation/service/serviceuseragent.h"
#include "platform/config.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHideEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QWheelEvent>

#include <utility>

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const QString scheme = a.scheme().toLower();
    if (scheme != b.scheme().toLower() || a.host().isEmpty())
        return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

WebView::NavigationType fromEngine(WebEngineHost::Navigation type)
{
    switch (type) {
    case WebEngineHost::Navigation::LinkClicked:
        return WebView::NavigationTypeLinkClicked;
    case WebEngineHost::Navigation::FormSubmitted:
        return WebView::NavigationTypeFormSubmitted;
    case WebEngineHost::Navigation::BackForward:
        return WebView::NavigationTypeBackForward;
    case WebEngineHost::Navigation::Reload:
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

// Stands in for the engine when its module cannot be loaded: an empty page on which every load
// fails, so the screens show their failure instead of waiting.
class MissingEnginePage final : public WebEnginePage
{
public:
    MissingEnginePage(WebEngineHost *host, QWidget *parent) : m_host(host), m_widget(new QWidget(parent)) {}
    ~MissingEnginePage() override { delete m_widget; }

    QWidget *widget() const override { return m_widget; }
    void load(const QUrl &url, const Headers &) override { fail(url); }
    void setHtml(const QString &, const QUrl &baseUrl) override { fail(baseUrl); }
    void trigger(Action) override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    QUrl url() const override { return {}; }
    QUrl requestedUrl() const override { return m_requested; }
    QString title() const override { return {}; }
    QSizeF contentsSize() const override { return {}; }
    void runJavaScript(const QString &, std::function<void(const QVariant &)> callback) override
    {
        if (callback)
            QMetaObject::invokeMethod(
                m_widget, [callback] { callback(QVariant()); }, Qt::QueuedConnection);
    }
    void setScrollEnabled(bool) override {}
    void setBackgroundColor(const QColor &) override {}
    void blurFocusedElement() override {}

private:
    void fail(const QUrl &url)
    {
        m_requested = url;
        QMetaObject::invokeMethod(
            m_widget,
            [host = m_host, url] {
                WebEngineHost::Loading loading;
                loading.status = WebEngineHost::Loading::Status::Started;
                loading.url = url;
                host->loadingChanged(loading);
                loading.status = WebEngineHost::Loading::Status::Failed;
                loading.domain = WebEngineHost::Loading::Domain::Internal;
                loading.errorCode = -2; // the engine's own "failed"
                loading.errorString = QStringLiteral("网页组件无法加载。");
                host->loadingChanged(loading);
            },
            Qt::QueuedConnection);
    }

    WebEngineHost *m_host;
    QWidget *m_widget;
    QUrl m_requested;
};

} // namespace

bool WebViewDelegate::shouldStartLoad(WebView *, const QString &, WebView::NavigationType, bool)
{
    return true;
}

void WebViewDelegate::webViewDidStartLoad(WebView *) {}
void WebViewDelegate::webViewDidFinishLoad(WebView *) {}
void WebViewDelegate::didFailLoadWithError(WebView *, const WebViewError &) {}

namespace {

// The widget that held the keyboard before the change being delivered: QApplication names the
// new focus widget before it sends the focus events, and tells of the change after them.
QPointer<QWidget> g_focusHolder;

void followFocus()
{
    static const bool following = [] {
        g_focusHolder = QApplication::focusWidget();
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) { g_focusHolder = now; });
        return true;
    }();
    Q_UNUSED(following)
}

// No element of the page keeps the keyboard, and holder (an engine widget) lets it go.
void leaveKeyboardOff(WebEnginePage *page, QWidget *holder)
{
    page->blurFocusedElement();
    if (!holder)
        return;
    // Not while Qt is still delivering a focus change or a show.
    QPointer<QWidget> target(holder);
    QMetaObject::invokeMethod(
        holder,
        [target] {
            if (target && target->hasFocus())
                target->clearFocus();
        },
        Qt::QueuedConnection);
}

// Set by the first clearing; the engine is told once it is there.
bool g_httpCacheOff = false;
bool g_engineHttpCacheOff = false;

void turnEngineHttpCacheOff(WebEngineModule *module)
{
    if (!module)
        return;
    module->clearHttpCache();
    g_engineHttpCacheOff = true;
}

} // namespace

void WebView::clearHttpCache()
{
    g_httpCacheOff = true;
    // The cache lives in memory with the engine: before the first page there is nothing to empty,
    // and loading the engine for it would cost the light start its point. The engine then starts
    // without one.
    if (webEngineLoaded())
        turnEngineHttpCacheOff(webEngineModule());
}

WebView::WebView(QWidget *parent) : QWidget(parent), m_loadTimer(new QTimer(this))
{
    WebEngineHost *host = this;
    WebEngineModule *module = webEngineModule();
    if (g_httpCacheOff && !g_engineHttpCacheOff)
        turnEngineHttpCacheOff(module);
    if (module)
        m_page = module->createPage(host, this);
    else
        m_page = std::make_unique<MissingEnginePage>(host, this);

    m_loadTimer->setSingleShot(true);
    connect(m_loadTimer, &QTimer::timeout, this, &WebView::onLoadTimeout);
    followFocus();
    watchEngineWidget(m_page->widget());
}

WebView::~WebView()
{
    m_delegate = nullptr;
    // The engine's page goes while this view can still hear from it.
    m_page.reset();
}

QWidget *WebView::engineView() const
{
    return m_page->widget();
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
    WebEnginePage::Headers headers;
    m_mainRequest = url;
    if (cachePolicy == ReloadIgnoringLocalCacheData) {
        // The engine's cache treats these request headers as "fetch again, do not use the cache".
        headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache")});
        headers.append({QByteArrayLiteral("Pragma"), QByteArrayLiteral("no-cache")});
    }
    // ReturnCacheDataElseLoad has no equivalent the engine lets us ask for: a fresh cached copy
    // is used, a stale one is checked with the server, as for the protocol's own policy.
    m_page->load(url, headers);
}

void WebView::loadHTMLString(const QString &html, const QUrl &baseUrl)
{
    m_page->setHtml(html, baseUrl);
}

bool WebView::canGoBack() const
{
    return m_page->canGoBack();
}

bool WebView::canGoForward() const
{
    return m_page->canGoForward();
}

void WebView::goBack()
{
    m_page->trigger(WebEnginePage::Action::Back);
}

void WebView::goForward()
{
    m_page->trigger(WebEnginePage::Action::Forward);
}

void WebView::reload()
{
    m_page->trigger(WebEnginePage::Action::Reload);
}

void WebView::stopLoading()
{
    m_page->trigger(WebEnginePage::Action::Stop);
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
    m_page->runJavaScript(script, std::move(callback));
}

void WebView::setScrollEnabled(bool enabled)
{
    if (m_scrollEnabled == enabled)
        return;
    m_scrollEnabled = enabled;
    m_page->setScrollEnabled(enabled);
}

void WebView::setPageBackgroundColor(const QColor &color)
{
    m_page->setBackgroundColor(color);
}

void WebView::watchEngineWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->installEventFilter(this);
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(this);
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The engine makes the widget that takes the input once the page has something to show.
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            watchEngineWidget(static_cast<QWidget *>(child));
        break;
    case QEvent::Wheel:
        // A page that does not scroll itself would swallow the turn without moving anything.
        if (!m_scrollEnabled)
            return passWheelOn(static_cast<QWheelEvent *>(event));
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType() && !acceptFocus(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool WebView::passWheelOn(QWheelEvent *event)
{
    ScrollSurface *surface = nullptr;
    for (QWidget *w = parentWidget(); w && !surface; w = w->parentWidget())
        surface = qobject_cast<ScrollSurface *>(w);
    if (!surface)
        return false;
    QWidget *viewport = surface->viewport();
    QWheelEvent turn(viewport->mapFromGlobal(event->globalPosition()), event->globalPosition(), event->pixelDelta(),
                     event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                     event->source(), event->pointingDevice());
    QCoreApplication::sendEvent(viewport, &turn);
    return true;
}

bool WebView::acceptFocus(QWidget *widget, const QFocusEvent *event)
{
    // Hiding the widget that holds the keyboard (a screen popped, a modal screen dismissed)
    // makes Qt hand the focus to the next widget of the tab chain, as a Tab press would: the
    // engine then focuses the page's first link and shows its frame, and Return would follow
    // it. A real Tab comes from a widget still shown.
    const bool tabbed = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (!tabbed || !g_focusHolder || g_focusHolder->isVisible())
        return true;
    qCDebug(lcWeb) << "left the keyboard off a page that a hidden screen handed it to";
    leaveKeyboardOff(m_page.get(), widget);
    return false;
}

void WebView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The element that held the keyboard when a screen covered the page (a link just tapped)
    // would take Return again; so would the page, which keeps the keyboard while it is hidden
    // when no other widget takes it.
    if (event->spontaneous() || !std::exchange(m_hidden, false))
        return;
    QWidget *holder = QApplication::focusWidget();
    leaveKeyboardOff(m_page.get(), holder && isAncestorOf(holder) ? holder : nullptr);
}

void WebView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_hidden = true;
}

void WebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_page->widget()->setGeometry(rect());
}

bool WebView::pageIsService() const
{
    return isServiceUrl(m_page->url());
}

bool WebView::askDelegate(const QString &rawText, NavigationType navigationType, bool isMainFrame)
{
    return m_delegate ? m_delegate->shouldStartLoad(this, rawText, navigationType, isMainFrame) : true;
}

bool WebView::acceptNavigation(const QUrl &url, Navigation type, bool isMainFrame)
{
    const QString scheme = url.scheme().toLower();
    if (type == Navigation::Typed) {
        // Only our own loads are typed; loadRequest has asked the owner already.
        const bool ours = isWebScheme(scheme) || scheme == QLatin1String("data") || scheme == QLatin1String("about");
        if (!ours)
            qCWarning(lcWeb) << "refused a load of a" << scheme << "address";
        else if (isMainFrame)
            m_mainRequest = url;
        return ours;
    }
    if (type == Navigation::Redirect && !redirectKeepsKeyHome(url, isMainFrame))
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
    const bool accepted = askDelegate(url.toString(QUrl::FullyEncoded), fromEngine(type), isMainFrame);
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
void WebView::loadingChanged(const Loading &info)
{
    switch (info.status) {
    case Loading::Status::Started:
        m_loading = true;
        m_timedOut = false;
        m_loadTimer->start(Config::instance().webLoadTimeoutMs());
        if (m_delegate)
            m_delegate->webViewDidStartLoad(this);
        return;
    case Loading::Status::Succeeded:
        m_loading = false;
        m_loadTimer->stop();
        if (m_delegate)
            m_delegate->webViewDidFinishLoad(this);
        Q_EMIT loadEnded(true);
        return;
    case Loading::Status::Stopped:
        m_loading = false;
        m_loadTimer->stop();
        return;
    case Loading::Status::Failed:
        break;
    }
    m_loading = false;
    m_loadTimer->stop();
    if (info.domain == Loading::Domain::HttpStatusCode) {
        // The server answered with an error status and a page of its own, which is shown:
        // the phone counts that as a finished load.
        qCInfo(lcWeb) << "page answered with HTTP status" << info.errorCode;
        if (m_delegate)
            m_delegate->webViewDidFinishLoad(this);
        Q_EMIT loadEnded(true);
        return;
    }
    constexpr int aborted = -3; // the engine's "stopped before it finished"
    if (m_timedOut || info.errorCode == aborted) {
        qCDebug(lcWeb) << "load ended without a failure to report:" << info.errorCode;
        return;
    }
    WebViewError error;
    switch (info.domain) {
    case Loading::Domain::Http:
    case Loading::Domain::Connection:
    case Loading::Domain::Dns:
        error.kind = WebViewError::Kind::Network;
        break;
    case Loading::Domain::Certificate:
        error.kind = WebViewError::Kind::Certificate;
        break;
    default:
        error.kind = WebViewError::Kind::Other;
        break;
    }
    error.code = info.errorCode;
    error.description = info.errorString;
    error.url = info.url;
    qCInfo(lcWeb) << "load failed:" << error.code << error.description;
    if (m_delegate)
        m_delegate->didFailLoadWithError(this, error);
    Q_EMIT loadEnded(false);
}

void WebView::loadProgress(int)
{
    if (m_loading)
        m_loadTimer->start(); // the interval set when the load started
}

void WebView::pageTitleChanged(const QString &title)
{
    Q_EMIT titleChanged(title);
}

void WebView::pageContentsSizeChanged(const QSizeF &size)
{
    Q_EMIT contentsSizeChanged(size.toSize());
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
    m_page->trigger(WebEnginePage::Action::Stop);
    if (m_delegate)
        m_delegate->didFailLoadWithError(this, error);
    Q_EMIT loadEnded(false);
}
