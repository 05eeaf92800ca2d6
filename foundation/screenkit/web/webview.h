#pragma once

#include "foundation/screenkit/web/webengine.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QFocusEvent;
class QTimer;
class QWheelEvent;
class WebView;
class WebViewDelegate;

// Why a load did not finish. Only real failures are reported: a navigation that the owner or
// the web view refused, or that the page itself stopped, is not a failure.
struct WebViewError
{
    enum class Kind { Network, Certificate, TimedOut, Other };

    Kind kind = Kind::Other;
    int code = 0; // the engine's error code; TimedOutCode for the idle timeout
    QString description;
    QUrl url;

    static constexpr int TimedOutCode = -1001;
};

// The phone's web view on QtWebEngine, which is loaded with the first web view (webengine.h).
//
// Links are read as the page wrote them: the address parser would otherwise take what follows
// "scheme://" for a host name and lower-case or reinterpret it ("objc://YQ??" would arrive as
// "objc://yq??"). A script in a world of its own, which the page's scripts cannot reach, cancels
// every navigation to another scheme and hands its text over a web channel.
//
// Links are acted on only from the service's own pages (the API host and the web host
// settings, in the page and in the frame that follows the link). Elsewhere http and https links
// load inside the view without asking the owner and everything else is refused and logged.
// The engine never hands an address to the desktop.
//
// No element of a page holds the keyboard when the page shows again after a screen over it is
// gone: the phone had no keyboard to arm a link, so Return does nothing until the member clicks
// or tabs into the page.
class WebView final : public QWidget, private WebEngineHost
{
    Q_OBJECT

public:
    // The phone's navigation types, in its order.
    enum NavigationType {
        NavigationTypeLinkClicked = 0,
        NavigationTypeFormSubmitted,
        NavigationTypeBackForward,
        NavigationTypeReload,
        NavigationTypeFormResubmitted,
        NavigationTypeOther,
    };
    Q_ENUM(NavigationType)

    // The cache policy of the first request.
    enum CachePolicy : quint64 {
        UseProtocolCachePolicy = 0,
        ReloadIgnoringLocalCacheData = 1,
        ReturnCacheDataElseLoad = 2,
    };

    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    void setDelegate(WebViewDelegate *delegate) { m_delegate = delegate; }
    WebViewDelegate *delegate() const { return m_delegate; }

    // True for http(s) addresses on the API host or the web host (scheme, host and port): they
    // get the service's user agent (serviceUserAgent), other hosts the engine's default.
    static bool isServiceUrl(const QUrl &url);

    // Empties the engine's HTTP cache, which every web view shares (the settings screen's
    // clearing), and no page is cached after it for the rest of the process. The default profile
    // keeps it in memory, so it never adds to the caches folder.
    static void clearHttpCache();

    // Loads the address text. The owner is asked first, with the text unchanged; a text that
    // is not an address loads nothing and reports nothing.
    void loadRequest(const QString &addressText, quint64 cachePolicy = UseProtocolCachePolicy);
    // Shows HTML of our own; baseUrl decides where its links and resources resolve.
    void loadHTMLString(const QString &html, const QUrl &baseUrl = QUrl());

    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void reload();
    void stopLoading();
    bool isLoading() const { return m_loading; }

    QUrl url() const;
    QString title() const;
    QSize contentsSize() const;

    // Runs a script in the page's own world; the callback gets its result on the main thread
    // (an invalid QVariant when the page is gone or the script failed).
    void evaluateJavaScript(const QString &script, std::function<void(const QVariant &)> callback = {});

    // Off, the page does not scroll itself: a drag or a wheel turn over it moves the scroll
    // view that holds it.
    void setScrollEnabled(bool enabled);
    bool scrollEnabled() const { return m_scrollEnabled; }

    void setPageBackgroundColor(const QColor &color);

    // The engine's widget (for placing real input events in tests).
    QWidget *engineView() const;

Q_SIGNALS:
    void titleChanged(const QString &title);
    // After the owner heard of it: a page finished loading (true) or failed for real (false).
    void loadEnded(bool finished);
    // The page's content grew or shrank (also while a loaded page builds itself up later).
    void contentsSizeChanged(const QSize &size);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // From the engine: a navigation it is about to start.
    bool acceptNavigation(const QUrl &url, Navigation type, bool isMainFrame) override;
    // From the link script: a link read as the page wrote it.
    void linkRequested(const QString &rawText, const QString &frameOrigin, bool isMainFrame, const QString &kind,
                       bool newWindow) override;
    void loadingChanged(const Loading &loading) override;
    void loadProgress(int progress) override;
    void pageTitleChanged(const QString &title) override;
    void pageContentsSizeChanged(const QSizeF &size) override;
    void onLoadTimeout();
    bool pageIsService() const;
    // False for a redirect that would take the web key to another host.
    bool redirectKeepsKeyHome(const QUrl &target, bool isMainFrame);
    bool askDelegate(const QString &rawText, NavigationType navigationType, bool isMainFrame);
    // The engine's widgets, those it adds later too, are watched for the wheel and the focus.
    void watchEngineWidget(QWidget *widget);
    // False for a keyboard focus that Qt hands on because the screen that held it went.
    bool acceptFocus(QWidget *widget, const QFocusEvent *event);
    // Hands a wheel turn to the nearest enclosing scroll surface; false when there is none.
    bool passWheelOn(QWheelEvent *event);

    WebViewDelegate *m_delegate = nullptr;
    QTimer *m_loadTimer = nullptr;
    std::unique_ptr<WebEnginePage> m_page;
    QUrl m_mainRequest; // where the page's current load asks, hop by hop
    bool m_scrollEnabled = true;
    bool m_loading = false;
    bool m_timedOut = false;
    bool m_hidden = false; // hidden since it was last shown
};

// The owner of a web view. Every operation is optional; the owner clears itself with
// setDelegate(nullptr) before it goes (the web view does not keep it alive).
class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;

    // Asked before a load starts: the first page (the address text exactly as given to
    // loadRequest), every link a service page follows, in any frame or window, and redirects.
    // rawText is the address as the page wrote it for links to other schemes (command links).
    // Returning false stops the load. Only http and https ever load, whatever the answer.
    virtual bool shouldStartLoad(WebView *webView, const QString &rawText, WebView::NavigationType navigationType,
                                 bool isMainFrame);
    virtual void webViewDidStartLoad(WebView *webView);
    virtual void webViewDidFinishLoad(WebView *webView);
    virtual void didFailLoadWithError(WebView *webView, const WebViewError &error);
};
