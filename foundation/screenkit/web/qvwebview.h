#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/web/webview.h"
#include "foundation/screenkit/web/webviewtoolbar.h"

#include <QPointer>
#include <QString>

#include <functional>

class StateButton;

// A second web page screen: the top bar with the "more" image, a web view down to the tool bar
// at the bottom, a waiting view while a page loads. An address is loaded as such, any other text
// is shown as an HTML document. App Store pages go to the system instead.
class QVWebView : public CustomViewController, public WebViewDelegate
{
    Q_OBJECT

public:
    using ResultBlock = std::function<void(int, int)>;

    explicit QVWebView(QWidget *parent = nullptr);
    ~QVWebView() override;

    WebView *webView() const { return m_webView; }
    QString webTitle() const { return m_webTitle; }
    void setWebTitle(const QString &title) { m_webTitle = title; }
    QString webRequestURL() const { return m_webRequestURL; }
    void setWebRequestURL(const QString &url) { m_webRequestURL = url; }
    bool shouldTranslate() const { return m_shouldTranslate; }
    void setShouldTranslate(bool translate) { m_shouldTranslate = translate; }
    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    StateButton *goForward() const { return m_goForward; }
    StateButton *goBack() const { return m_goBack; }
    StateButton *refresh() const { return m_refresh; }
    ResultBlock resultBlock() const { return m_resultBlock; }

    // The left button calls it with (1, 0) instead of going back.
    void handleWebViewResultBlock(ResultBlock block) { m_resultBlock = std::move(block); }

    void viewDidLoad() override;

    bool shouldStartLoad(WebView *webView, const QString &rawText, WebView::NavigationType navigationType,
                         bool isMainFrame) override;
    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void didFailLoadWithError(WebView *webView, const WebViewError &error) override;

    void openAppStore();
    // Enables the tool bar's back and forward buttons by the page history (when it exists).
    void updateWebViewGoForwardOrBackButtonState();

private:
    void initializedWebViewToolBar();

    QPointer<WebView> m_webView;
    QString m_webTitle;
    QString m_webRequestURL;
    bool m_shouldTranslate = false;
    QPointer<QVNavigationBar> m_navigationBar;
    QPointer<WebViewToolBar> m_toolBar;
    StateButton *m_goForward = nullptr;
    StateButton *m_goBack = nullptr;
    StateButton *m_refresh = nullptr;
    ResultBlock m_resultBlock;
};
