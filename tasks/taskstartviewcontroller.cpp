/*
 * Builds the task page: a scroll view under a navigation bar holds the task's detail page in a web
 * view, with the picture slot area and submit button stacked below it as the page reports its
 * height. Links tapped in the detail page are sorted by dispatchTaskPageLink: plain ones load
 * normally, and the rest open Taobao, a tutorial page, an error alert or the give-up confirmation.
 * A "加载中..." overlay covers the page from the start of the load until the load finishes, fails or
 * the page disappears. m_locationErrer marks an intercepted link, so that the cancelled load
 * raises no failure alert.
 */
#include "tasks/taskstartviewcontroller.h"

#include "account/userinfo.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/commandlink.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"
#include "tasks/logging.h"
#include "tasks/scrolledwebpage.h"
#include "tasks/taobaolinks.h"
#include "tasks/tasklinks.h"
#include "tasks/tasknavigation.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// The detail page's height before it reports its own; the slots and button sit under this until
// applyPageHeight replaces it.
constexpr int kInitialWebHeight = 20;
// The slot area stands 10 points under the page, the submit button 10 under the area, and the
// content ends 20 under the button.
constexpr int kAreaGap = 10;
constexpr int kButtonFooter = 20;

} // namespace

TaskStartViewController::TaskStartViewController(QWidget *parent) : CustomViewController(parent) {}

void TaskStartViewController::setOrderId(const QString &v)
{
    // Both write guards get the same order id as their target, keeping them in step with
    // m_orderId.
    m_orderId = v;
    m_submitWrite.setTarget(v);
    m_giveUpWrite.setTarget(v);
}

TaskStartViewController::~TaskStartViewController()
{
    // The web view is a descendant of this page, so QWidget destroys it after this body has run;
    // clearing its delegate first stops callbacks into a half-destroyed controller.
    if (m_taskInfoWeb)
        m_taskInfoWeb->setDelegate(nullptr);
}

QString TaskStartViewController::loadFailedMessage()
{
    return QStringLiteral("界面加载出错");
}

void TaskStartViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    m_locationErrer = false;
    initializedNavigationBar();

    const QRect screen = mainScreenBounds();
    // Qt's bottom() is inclusive, so the added 1 gives the first row under the bar. For example, a
    // bar at y 20 that is 44 high has bottom 63, so barBottom is 64 and the scroll view starts at
    // 66.
    const int barBottom = m_navigationBar ? m_navigationBar->geometry().bottom() + 1 : 0;
    auto *scroll = new QVTouchScrollview(this);
    scroll->setObjectName(QStringLiteral("taskScrollView"));
    // As on the phone, the scroll view reaches 4 points below the screen.
    scroll->setGeometry(0, barBottom + 2, screen.width(), screen.height() - barBottom + 2);
    scroll->setBackgroundColor(Palette::PageBackground);
    scroll->show();
    m_scrollView = scroll;

    loadTaskWeb();
    getImgTitleWithType();
    // The refresh notification makes the page check again whether its order is still in progress.
    NotificationCenter::defaultCenter().addObserver(this, kTaskinfoRefreshNotification,
                                                    [this](const Notification &) { taskProgressRefreshed(); });
}

void TaskStartViewController::initializedNavigationBar()
{
    addTopStrip(this)->show();
    auto *bar =
        new QVNavigationBar(QRectF(), QStringLiteral("做任务"), bundleImage(QStringLiteral("navigationBack@2x")),
                            QString(), QPixmap(), QString(), this);
    QPointer<TaskStartViewController> self(this);
    bar->handleOperationBlock([self](QVNavigationBar *, unsigned index) {
        // Only the back button, index 0, is handled here.
        if (index != 0)
            return;
        dispatchMain([self] {
            StatusOverlay::dismiss();
            if (self)
                self->m_showsLoadingOverlay = false;
            if (self && self->navigationController())
                self->navigationController()->popViewControllerAnimated(true);
        });
    });
    bar->show();
    m_navigationBar = bar;
}

void TaskStartViewController::loadTaskWeb()
{
    // Shown before the web view exists, so that no load event can come before the overlay.
    showLoadingOverlay(true);
    m_webHeight = kInitialWebHeight;

    auto *web = new WebView(m_scrollView->contentView());
    web->setObjectName(QStringLiteral("taskInfoWeb"));
    web->setPageBackgroundColor(Palette::PageBackground);
    web->setScrollEnabled(false);
    web->setDelegate(this);
    web->show();
    m_taskInfoWeb = web;
    QPointer<TaskStartViewController> self(this);
    // The height callback may arrive after the page has closed, so it goes through the guarded
    // pointer.
    followPageHeight(web, [self](int height) {
        if (self)
            self->applyPageHeight(height);
    });
    // Gives the web view its initial 20-point frame before any height arrives.
    layoutContent();

    if (!m_taobao) {
        // Without the account no address can be built; the overlay would otherwise wait for a
        // load that never comes.
        qCInfo(lcTaskPage) << "no account record: the task detail page is not requested";
        showLoadingOverlay(false);
        return;
    }
    OperatorCenter *center = OperatorCenter::shareInstance();
    QVariantMap parameters;
    const QString userId = UserInfo::shareInstance()->userId();
    // userid is sent only when available; the other four parameters are always sent.
    if (center->isCurrentStringAvailable(userId))
        parameters.insert(QStringLiteral("userid"), userId);
    parameters.insert(QStringLiteral("phone_id"), center->udid());
    parameters.insert(QStringLiteral("orderid"), m_orderId);
    parameters.insert(QStringLiteral("taobao_account_id"), m_taobaoId);
    parameters.insert(QStringLiteral("platform"), QStringLiteral("ios"));
    const QString address = center->getUrlWithBaseUrl(apiAddress(QStringLiteral("task/init_task_detail")), parameters);
    web->loadRequest(address);
}

void TaskStartViewController::viewDidDisappear(bool animated)
{
    CustomViewController::viewDidDisappear(animated);
    // Left while the page still loads (another screen pushed, the stack popped or replaced):
    // the load that would close the overlay may never end, and it would stay over every screen.
    showLoadingOverlay(false);
}

void TaskStartViewController::showLoadingOverlay(bool show)
{
    if (show)
        StatusOverlay::showWithStatus(QStringLiteral("加载中..."));
    else if (m_showsLoadingOverlay)
        StatusOverlay::dismiss();
    m_showsLoadingOverlay = show;
}

void TaskStartViewController::setImageArea(QWidget *area)
{
    m_imageArea = area;
    // Reparented into the content view so that it scrolls with the page; a null area only triggers
    // a new layout.
    if (area && m_scrollView)
        area->setParent(m_scrollView->contentView());
    layoutContent();
    if (area)
        area->show();
}

void TaskStartViewController::applyPageHeight(int height)
{
    m_webHeight = height;
    layoutContent();
}

void TaskStartViewController::layoutContent()
{
    // The summary lays out its own content, so this stacking stops once the summary is shown.
    if (!m_scrollView || m_showsSummary)
        return;
    const int width = mainScreenBounds().width();
    // For example, with m_webHeight 300 the page ends at 300, a 100-high area at 310 ends at 410,
    // and a 40-high button at 420 ends at 460, so the content height is 480.
    int bottom = 0;
    if (m_taskInfoWeb) {
        m_taskInfoWeb->setGeometry(0, 0, width, int(m_webHeight));
        bottom = m_taskInfoWeb->geometry().bottom() + 1;
    }
    if (m_imageArea) {
        m_imageArea->move(0, bottom + kAreaGap);
        bottom = m_imageArea->geometry().bottom() + 1;
    }
    if (m_comitBt) {
        // The button keeps the x it was given and only moves down.
        m_comitBt->move(m_comitBt->x(), bottom + kAreaGap);
        bottom = m_comitBt->geometry().bottom() + 1 + kButtonFooter;
    }
    m_scrollView->setContentSize(QSizeF(width, bottom));
}

bool TaskStartViewController::shouldStartLoad(WebView *, const QString &rawText, WebView::NavigationType, bool)
{
    const LinkDispatch<TaskPageLink> link = dispatchTaskPageLink(rawText);
    // Unrecognised links load normally; every recognised one is handled here and cancelled by the
    // return false at the end.
    if (link.action == TaskPageLink::None)
        return true;
    // Set before handling, because the cancelled load can come back as a failure, and
    // didFailLoadWithError must then stay silent.
    m_locationErrer = true;
    const QString text = commandLinkText(link.argument).value_or(QString());
    QPointer<TaskStartViewController> self(this);
    switch (link.action) {
    case TaskPageLink::OpenGood:
        // Tasks of classify 3 open the item's web address; all others open the goods by id.
        if (leadingInteger(m_task_classify) == 3)
            openTaobaoAddress(taobaoItemWebAddress(text));
        else
            openTaobaoGoodWithId(text);
        break;
    case TaskPageLink::OpenKouling:
        openKouling(text);
        break;
    case TaskPageLink::OpenSearch:
        openTaobaoSearchWithKeyWords(text);
        break;
    case TaskPageLink::OpenWeb:
        openNewWebViewWithUrl(text);
        break;
    case TaskPageLink::ShowError:
        // The task data is fetched again before the alert; its "确定" clears the flag and leaves the
        // page.
        UserInfo::shareInstance()->getTastData();
        AlertView::showAlert(QString(), text, QStringLiteral("确定"), {}, [self](int) {
            if (!self)
                return;
            self->m_locationErrer = false;
            self->backToPreView();
        });
        break;
    case TaskPageLink::GiveUp:
        // Checked before the confirmation opens: its "确定" could send nothing while the give-up
        // is held, nor anything for an order that has ended. A held give-up says so, and a tap
        // asks again whether it went through: a link that silently does nothing leaves the
        // member tapping it.
        if (m_giveUpWrite.isHeld() || m_orderEnded) {
            // Cleared here, and in the confirmation's answer, so that a later real load failure is
            // still reported.
            m_locationErrer = false;
            if (m_giveUpWrite.isHeld())
                m_giveUpWrite.tapWhileHeld();
            break;
        }
        AlertView::showAlert(QString(), QStringLiteral("确认放弃此任务吗？"), QStringLiteral("确定"),
                             {QStringLiteral("取消")}, [self](int index) {
                                 if (!self)
                                     return;
                                 self->m_locationErrer = false;
                                 // Index 0 is "确定"; "取消" only clears the flag.
                                 if (index == 0)
                                     self->givUpTask();
                             });
        break;
    case TaskPageLink::None:
        break;
    }
    return false;
}

void TaskStartViewController::webViewDidFinishLoad(WebView *)
{
    showLoadingOverlay(false);
    // The completion block, when set, runs after every finished load.
    if (usuaBlock())
        usuaBlock()();
}

void TaskStartViewController::didFailLoadWithError(WebView *, const WebViewError &error)
{
    showLoadingOverlay(false);
    // The flag is consumed by one failure, the one caused by an intercepted link.
    if (m_locationErrer) {
        m_locationErrer = false;
        return;
    }
    qCInfo(lcTaskPage) << "the task detail page failed:" << error.description;
    QPointer<TaskStartViewController> self(this);
    // A real failure lets the member only acknowledge and go back.
    AlertView::showAlert(QString(), loadFailedMessage(), QStringLiteral("确定"), {}, [self](int) {
        if (self)
            self->backToPreView();
    });
}

void TaskStartViewController::openTaobaoGoodWithId(const QString &itemId)
{
    // This opener and the three below only turn their argument into an address or call and pass it
    // on.
    openTaobaoAddress(taobaoItemAddress(itemId));
}

void TaskStartViewController::openTaobaoSearchWithKeyWords(const QString &keywords)
{
    openTaobaoAddress(taobaoSearchAddress(keywords));
}

void TaskStartViewController::openKouling(const QString &shareCode)
{
    openTaobaoWithShareCode(shareCode);
}

void TaskStartViewController::openNewWebViewWithUrl(const QString &url)
{
    pushTutorialPage(this, url);
}
