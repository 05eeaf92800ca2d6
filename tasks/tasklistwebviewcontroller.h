#pragma once

#include "account/memberrecords.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/web/webview.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <optional>

// One of the service's task list pages under the top bar, with pull-to-refresh above it. The
// member acts on the list through command links (see TaskListLink): take a task, see an error,
// continue the task in progress, go back to the root, open a tutorial, bind a Taobao account.
// Pulls are limited process-wide by TaskRefreshRecord.
//
// The page scrolls on a native surface (the engine's own scrolling is off) so that the header
// can hang above it.
class TaskListWebViewController final : public CustomViewController,
                                        public WebViewDelegate,
                                        public QVRefreshHeaderDelegate
{
    Q_OBJECT

public:
    explicit TaskListWebViewController(QWidget *parent = nullptr);
    ~TaskListWebViewController() override;

    QString navTitle() const { return m_navTitle; }
    void setNavTitle(const QString &title) { m_navTitle = title; }
    QString urlStr() const { return m_urlStr; }
    void setUrlStr(const QString &url) { m_urlStr = url; }
    const std::optional<TaobaoInfoModel> &taobao() const { return m_taobao; }
    void setTaobao(const std::optional<TaobaoInfoModel> &taobao) { m_taobao = taobao; }
    bool isNopass() const { return m_isNopass; }
    void setIsNopass(bool nopass) { m_isNopass = nopass; }

    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    WebView *mainWeb() const { return m_mainWeb; }
    QVTouchScrollview *scrollView() const { return m_scrollView; }
    QVRefreshHeader *refreshHeaderView() const { return m_refreshHeaderView; }
    QDateTime lastReFreshDate() const { return m_lastReFreshDate; }
    bool locationErrer() const { return m_locationErrer; }

    void viewDidLoad() override;
    void initializedNavigationBar();
    void initmyWeb();

    // Web view delegate.
    bool shouldStartLoad(WebView *webView, const QString &rawText, WebView::NavigationType navigationType,
                         bool isMainFrame) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void didFailLoadWithError(WebView *webView, const WebViewError &error) override;

    // Refresh header delegate.
    void zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view) override;
    bool zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view) override;
    QDateTime zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view) override;

    void goToBindTaobao();
    void openNewWebViewWithUrl(const QString &url);

    // The message of the alert refusing a pull past the limit.
    static QString refreshLimitMessage();

private:
    void taskTaken(const QString &argument);
    void showErrorAlert(const QString &argument, bool goOn);
    void applyPageHeight(int height);

    QString m_navTitle;
    QString m_urlStr;
    std::optional<TaobaoInfoModel> m_taobao;
    bool m_isNopass = false;

    QPointer<QVNavigationBar> m_navigationBar;
    QPointer<QVTouchScrollview> m_scrollView;
    QPointer<WebView> m_mainWeb;
    QPointer<QVRefreshHeader> m_refreshHeaderView;
    QDateTime m_lastReFreshDate;
    bool m_reloading = false;
    bool m_locationErrer = false;
};
