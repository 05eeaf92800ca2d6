#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/web/webview.h"
#include "foundation/screenkit/web/webviewtoolbar.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class StateButton;

// The screen in which the service's own pages open: the top bar with a back button and one web
// view under it. Pages talk back through two command links: "openqq://<number>" opens a QQ
// chat, "showerror://<escaped text>" shows the text and leaves. The QQ group-chat page goes to
// the browser. Command links count only from the service's own pages (the web view refuses
// them elsewhere).
class TWKCustemWebViewController : public CustomViewController, public WebViewDelegate
{
    Q_OBJECT

public:
    // leftButtonType 1 shows the back arrow, any other value the "more" image.
    TWKCustemWebViewController(const QString &title, int leftButtonType, const QString &url, bool scrollEnabled,
                               bool needToolBar, QWidget *parent = nullptr);
    TWKCustemWebViewController(const QString &title, int leftButtonType, const QString &url, bool scrollEnabled,
                               bool needToolBar, quint64 cachePolicy, QWidget *parent = nullptr);
    ~TWKCustemWebViewController() override;

    // Where "openqq://" hands its number: the application delegate's chat with customer
    // service, registered at launch. Without one the link is only logged.
    using CustomerServiceChat = std::function<void(const QString &qqNumber)>;
    static void setChatWithCustomerService(CustomerServiceChat chat);

    QString navTitle() const { return m_navTitle; }
    void setNavTitle(const QString &title) { m_navTitle = title; }
    QString urlStr() const { return m_urlStr; }
    void setUrlStr(const QString &url) { m_urlStr = url; }
    WebView *mainWeb() const { return m_mainWeb; }
    void setMainWeb(WebView *webView) { m_mainWeb = webView; }
    bool scrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool needToolBar() const { return m_needToolBar; }
    void setNeedToolBar(bool need) { m_needToolBar = need; }
    QLabel *Lab() const { return m_Lab; }
    void setLab(QLabel *label) { m_Lab = label; }
    StateButton *goForward() const { return m_goForward; }
    StateButton *goBack() const { return m_goBack; }
    StateButton *refresh() const { return m_refresh; }
    bool locationErrer() const { return m_locationErrer; }
    void setLocationErrer(bool set) { m_locationErrer = set; }
    bool isPresent() const { return m_isPresent; }
    void setIsPresent(bool present) { m_isPresent = present; }
    quint64 cachePolicy() const { return m_cachePolicy; }
    void setCachePolicy(quint64 policy) { m_cachePolicy = policy; }
    QString stateStr() const { return m_stateStr; }
    void setStateStr(const QString &state) { m_stateStr = state; }
    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    void setNavigationBar(QVNavigationBar *bar) { m_navigationBar = bar; }
    int leftButtonType() const { return m_leftButtonType; }
    void setLeftButtonType(int type) { m_leftButtonType = type; }

    void viewDidLoad() override;

    // Building, in the order viewDidLoad runs them; a subclass may replace each.
    // initializedNavigationBar must leave the bar in navigationBar: the web view goes under it.
    virtual void initializedNavigationBar();
    virtual void initmyWeb();
    // The tool bar at the web view's bottom edge; no screen builds it.
    virtual void initializedWebViewToolBar();

    // Web view delegate.
    bool shouldStartLoad(WebView *webView, const QString &rawText, WebView::NavigationType navigationType,
                         bool isMainFrame) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void didFailLoadWithError(WebView *webView, const WebViewError &error) override;

    // Enables the tool bar's back and forward buttons by the page history (when it exists).
    void updateWebViewGoForwardOrBackButtonState();

    // The left button: back through the page's history, then leave. A subclass may add to the
    // leaving.
    virtual void leftButtonTapped();

    // The page address the QQ group-chat links begin with ("http://<host>/").
    static QString qqGroupChatMarker();

private:
    QString m_navTitle;
    QString m_urlStr;
    QPointer<WebView> m_mainWeb;
    bool m_scrollEnabled = true;
    bool m_needToolBar = false;
    QLabel *m_Lab = nullptr;
    QPointer<WebViewToolBar> m_toolBar;
    StateButton *m_goForward = nullptr;
    StateButton *m_goBack = nullptr;
    StateButton *m_refresh = nullptr;
    bool m_locationErrer = false;
    bool m_isPresent = false;
    quint64 m_cachePolicy = WebView::UseProtocolCachePolicy;
    QString m_stateStr;
    QPointer<QVNavigationBar> m_navigationBar;
    int m_leftButtonType = 1;
    // The overlay shown while the first web view of the run starts the engine.
    bool m_engineOverlay = false;
};
