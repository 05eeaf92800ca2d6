#pragma once

#include "app/account/memberrecords.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/web/webview.h"

#include <QPointer>
#include <QString>

#include <optional>

// The page on which the member carries out one accepted task: the service's task detail page
// at the top of a scroll view, and below it the area the screen's lower half fills
// (setImageArea). The detail page's command links open Taobao (item, share code, search),
// tutorial pages, errors and the give-up confirmation.
class TaskStartViewController : public CustomViewController, public WebViewDelegate
{
    Q_OBJECT

public:
    explicit TaskStartViewController(QWidget *parent = nullptr);
    ~TaskStartViewController() override;

    QString orderId() const { return m_orderId; }
    void setOrderId(const QString &v) { m_orderId = v; }
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &v) { m_taskId = v; }
    QString taskType() const { return m_taskType; }
    void setTaskType(const QString &v) { m_taskType = v; }
    QString task_classify() const { return m_task_classify; }
    void setTask_classify(const QString &v) { m_task_classify = v; }
    QString taobaoId() const { return m_taobaoId; }
    void setTaobaoId(const QString &v) { m_taobaoId = v; }
    const std::optional<TaobaoInfoModel> &taobao() const { return m_taobao; }
    void setTaobao(const std::optional<TaobaoInfoModel> &v) { m_taobao = v; }
    double webHeight() const { return m_webHeight; }
    void setWebHeight(double v) { m_webHeight = v; }

    QVNavigationBar *navigationBar() const { return m_navigationBar; }
    QVTouchScrollview *scrollView() const { return m_scrollView; }
    WebView *taskInfoWeb() const { return m_taskInfoWeb; }
    bool locationErrer() const { return m_locationErrer; }

    // The area under the detail page (slots and submit button); the page keeps it below the web
    // view as the page's height changes.
    void setImageArea(QWidget *area);
    QWidget *imageArea() const { return m_imageArea; }

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void initializedNavigationBar();
    void loadTaskWeb();

    // Web view delegate.
    bool shouldStartLoad(WebView *webView, const QString &rawText, WebView::NavigationType navigationType,
                         bool isMainFrame) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void didFailLoadWithError(WebView *webView, const WebViewError &error) override;

    void openTaobaoGoodWithId(const QString &itemId);
    void openTaobaoSearchWithKeyWords(const QString &keywords);
    void openNewWebViewWithUrl(const QString &url);
    void openKouling(const QString &shareCode);

    // The give-up request; the lower half of the page sends it.
    virtual void givUpTask();

    static QString loadFailedMessage();

protected:
    // Places the web view at its page height and the image area under it.
    void layoutContent();

private:
    void applyPageHeight(int height);
    // "加载中..." while the detail page loads; closing it closes only the one this page showed.
    void showLoadingOverlay(bool show);

    QString m_orderId;
    QString m_taskId;
    QString m_taskType;
    QString m_task_classify;
    QString m_taobaoId;
    std::optional<TaobaoInfoModel> m_taobao;
    double m_webHeight = 0;

    QPointer<QVNavigationBar> m_navigationBar;
    QPointer<QVTouchScrollview> m_scrollView;
    QPointer<WebView> m_taskInfoWeb;
    QPointer<QWidget> m_imageArea;
    bool m_locationErrer = false;
    bool m_showsLoadingOverlay = false;
};
