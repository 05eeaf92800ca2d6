#pragma once

#include "account/memberrecords.h"
#include "account/writeguard.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/web/webview.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QLabel;
class ServiceEnvelope;

// The page on which the member carries out one accepted task: the service's task detail page
// at the top of a scroll view, and below it the screenshot slots of the task type with the
// submit button. The detail page's command links open Taobao (item, share code, search),
// tutorial pages, errors and the give-up confirmation. A submission replaces the page's content
// with its summary.
//
// Object names for tests: "taskScrollView", "taskInfoWeb", "imageArea", "demandLabel",
// "exampleButton", "slot<i>", "slotTitle<i>", "classifyTip", "comitBt", "summaryButton".
class TaskStartViewController : public CustomViewController, public WebViewDelegate
{
    Q_OBJECT

public:
    explicit TaskStartViewController(QWidget *parent = nullptr);
    ~TaskStartViewController() override;

    QString orderId() const { return m_orderId; }
    void setOrderId(const QString &v);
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

    // Screenshot slots.
    void getImgTitleWithType();
    void updateImgView();
    void imageDidTouchA(const QVariantMap &info);
    void checkImageOutWithTouchLogo();
    void preQueryUserAllowedAccessAlbum();
    void reStartAlbumPhotoPickerView();
    void dealWithAlbumSelectAssets(const QList<PhotoAsset> &assets);
    void selectAlbumPickerDone();
    void exampleImg();
    QStringList imgTileArr() const { return m_imgTileArr; }
    QString demandStr() const { return m_demandStr; }
    QList<RZImageView *> imgViewArr() const;
    // The picked picture of each filled slot, under "pict" and the slot index from 0.
    QMap<QString, QImage> all_Pic_Dic() const { return m_all_Pic_Dic; }
    int touchLogo() const { return m_touchLogo; }
    StateButton *comitBt() const { return m_comitBt; }
    MVAlbumPickerController *albumPhotoPicker() const { return m_albumPhotoPicker; }

    // Submission and its summary.
    void updateTaskInfo();
    void updateSuccessWithPay_Time(const QString &payTime, const QString &pre_check_time, const QString &user_price);
    void popAction();
    static QString submitFailedMessage();
    static QString noNetworkMessage();
    // The summary's warning for a task type.
    static QString warningForTaskType(const QString &taskType);

    // The give-up request, after the confirmation, and what follows its success.
    void givUpTask();
    void didGivUpTask();

    static QString loadFailedMessage();
    // The alert after a submission or give-up whose outcome was unknown, when the reloaded task
    // progress no longer holds the order.
    static QString orderEndedMessage();
    // The order has left the member's tasks in progress: the page offers neither submission nor
    // give-up any more.
    bool orderEnded() const { return m_orderEnded; }

protected:
    // Places the web view at its page height and the image area under it.
    void layoutContent();

private:
    void applyPageHeight(int height);
    // "加载中..." while the detail page loads; closing it closes only the one this page showed.
    void showLoadingOverlay(bool show);
    void titlesReplied(const ServiceEnvelope &reply);
    void putPictureInSlot(int slot, const QImage &image);
    // Whether the member's tasks in progress, as last loaded, hold this page's order.
    bool orderInProgress() const;
    void taskProgressRefreshed();
    void showOrderEnded();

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

    QStringList m_imgTileArr;
    QString m_demandStr;
    QList<QPointer<RZImageView>> m_imgViewArr;
    // A slot holds a picture exactly while it has an entry here: the mark is the slot's own, so
    // two slots with the same title are filled and emptied apart.
    QMap<QString, QImage> m_all_Pic_Dic;
    int m_touchLogo = 0;
    QPointer<StateButton> m_comitBt;
    QPointer<MVAlbumPickerController> m_albumPhotoPicker;
    // The summary has replaced the page, the slots and the button.
    bool m_showsSummary = false;
    // A submission or give-up went out and no answer has said what became of it: the next task
    // progress loaded tells whether the order has ended.
    bool m_orderMayHaveEnded = false;
    // This page has shown the answer of a write for its order (a success or a refusal).
    bool m_outcomeShown = false;
    bool m_orderEnded = false;
    // The submission and the give-up; after a lost answer the task progress is loaded again.
    // Each held for the page's order.
    WriteGuard m_submitWrite{QStringLiteral("/task/submit_task"), WriteGuard::Reload::TaskProgress};
    WriteGuard m_giveUpWrite{QStringLiteral("task/giveup_task"), WriteGuard::Reload::TaskProgress};
};
