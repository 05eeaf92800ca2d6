/*
 * Shows a task list web page inside a native scroll surface under a navigation bar, with a
 * pull-to-refresh header above the page. The web view reports its page height, which sizes both
 * the view and the surface's content. Command links the page follows are caught in shouldStartLoad
 * and turned into alerts, pushed pages or a scheduled reminder, while other addresses load
 * normally. Pulls pass through the process-wide TaskRefreshRecord before a reload, and a finished
 * or failed load tells the header the refresh is over. Callbacks hold the controller through
 * QPointer and do nothing once it is gone.
 */
#include "tasks/tasklistwebviewcontroller.h"

#include "account/userinfo.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/commandlink.h"
#include "foundation/util/operatorcenter.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/localnotifications.h"
#include "tasks/logging.h"
#include "tasks/scrolledwebpage.h"
#include "tasks/tasklinks.h"
#include "tasks/tasknavigation.h"
#include "tasks/taskrefreshrecord.h"
#include "tasks/taskstartviewcontroller.h"
#include "tasks/twkbindtaoviewcontrollerviewcontroller.h"

#include <algorithm>

namespace {

// Web height given to a task page opened from a task-taken link; a page continued through goOnTask
// takes its height from the user record instead.
constexpr int kTaskPageWebHeight = 20;
// The reminder notification fires this many milliseconds after the task is taken.
constexpr int kReminderDelayMs = 1000;

} // namespace

TaskListWebViewController::TaskListWebViewController(QWidget *parent) : CustomViewController(parent) {}

// Detaches the controller as delegate of the web view and the header so neither calls back into it
// after destruction; the QPointer checks skip views already gone.
TaskListWebViewController::~TaskListWebViewController()
{
    if (m_mainWeb)
        m_mainWeb->setDelegate(nullptr);
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
}

QString TaskListWebViewController::refreshLimitMessage()
{
    return QStringLiteral("1分钟刷新不要超过20次，请稍候再试");
}

void TaskListWebViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    // Cleared on load. shouldStartLoad sets it for every command link, and the alert buttons or a
    // failed load clear it again.
    m_locationErrer = false;
    initializedNavigationBar();
    initmyWeb();
}

void TaskListWebViewController::initializedNavigationBar()
{
    addTopStrip(this)->show();
    // The configured title is used only when the operator center accepts it as available text;
    // otherwise the default list title is shown.
    const QString title =
        OperatorCenter::shareInstance()->isCurrentStringAvailable(m_navTitle) ? m_navTitle : QStringLiteral("任务列表");
    auto *bar = new QVNavigationBar(QRectF(), title, bundleImage(QStringLiteral("navigationBack@2x")), QString(),
                                    QPixmap(), QString(), this);
    QPointer<TaskListWebViewController> self(this);
    // Only index 0, the back button, is handled. The work is posted to the main queue and
    // re-checks the controller there, and the header's delegate is dropped before going back.
    bar->handleOperationBlock([self](QVNavigationBar *, unsigned index) {
        if (index != 0)
            return;
        dispatchMain([self] {
            if (!self)
                return;
            if (self->m_refreshHeaderView)
                self->m_refreshHeaderView->setDelegate(nullptr);
            self->backToPreView();
        });
    });
    bar->show();
    m_navigationBar = bar;
}

void TaskListWebViewController::initmyWeb()
{
    const QRect screen = mainScreenBounds();
    // The surface starts 2 points under the bar's bottom edge and fills the rest of the screen;
    // without a bar it starts at 2.
    const int barBottom = m_navigationBar ? m_navigationBar->geometry().bottom() + 1 : 0;
    auto *scroll = new QVTouchScrollview(this);
    scroll->setObjectName(QStringLiteral("taskListScrollView"));
    scroll->setGeometry(0, barBottom + 2, screen.width(), screen.height() - barBottom - 2);
    scroll->setBackgroundColor(Palette::PageBackground);
    scroll->setAlwaysBounceVertical(true);
    scroll->show();
    m_scrollView = scroll;

    auto *web = new WebView(scroll->contentView());
    web->setObjectName(QStringLiteral("taskListWeb"));
    web->setPageBackgroundColor(Palette::PageBackground);
    // Scrolling happens on the native surface, so the web view is instead sized to the whole page
    // height.
    web->setScrollEnabled(false);
    web->setDelegate(this);
    web->show();
    m_mainWeb = web;
    // Sized to the surface before any height is reported, so the page fills it from the start.
    applyPageHeight(scroll->height());
    QPointer<TaskListWebViewController> self(this);
    followPageHeight(web, [self](int height) {
        if (self)
            self->applyPageHeight(height);
    });
    // Both kinds of list page are plain GET loads; the not-passed list differs only in how
    // the phone built its request.
    web->loadRequest(m_urlStr);
    // Stamped at the first load so the header has a last-updated date before any load finishes.
    m_lastReFreshDate = Clock::current().now();

    // The header sits 200 points above the content origin, out of view until the member pulls
    // down.
    auto *header = new QVRefreshHeader(QRectF(0, -200, screen.width(), 200), scroll, true);
    header->setDelegate(this);
    m_refreshHeaderView = header;
    // The surface's scroll and drag-end signals are forwarded to the header, which uses them to
    // detect a pull and then calls zelRefreshViewDidTriggerRefresh.
    connect(scroll, &ScrollSurface::scrollViewDidScroll, this, [self](ScrollSurface *surface) {
        if (self && self->m_refreshHeaderView)
            self->m_refreshHeaderView->zelRefreshScrollViewDidScroll(surface);
    });
    connect(scroll, &ScrollSurface::scrollViewDidEndDragging, this, [self](ScrollSurface *surface, bool) {
        if (self && self->m_refreshHeaderView)
            self->m_refreshHeaderView->zelRefreshScrollViewDidEndDragging(surface);
    });
}

void TaskListWebViewController::applyPageHeight(int height)
{
    if (!m_scrollView || !m_mainWeb)
        return;
    // The web view never gets shorter than the surface, so a short page still fills it.
    const int width = mainScreenBounds().width();
    // Example: a 300-point page in a 600-point surface gives a 600-point view and content size,
    // while a 1500-point page gives 1500.
    const int shown = std::max(height, m_scrollView->height());
    m_mainWeb->setGeometry(0, 0, width, shown);
    m_scrollView->setContentSize(QSizeF(width, shown));
}

bool TaskListWebViewController::shouldStartLoad(WebView *, const QString &rawText, WebView::NavigationType, bool)
{
    // Returning true lets the engine load an ordinary address. Every command link returns false so
    // the engine never navigates to it, and its action runs here instead.
    const LinkDispatch<TaskListLink> link = dispatchTaskListLink(rawText);
    if (link.action == TaskListLink::None)
        return true;
    m_locationErrer = true;
    QPointer<TaskListWebViewController> self(this);
    switch (link.action) {
    case TaskListLink::TaskTaken:
        taskTaken(link.argument);
        break;
    case TaskListLink::ShowError:
        showErrorAlert(link.argument, false);
        break;
    case TaskListLink::ReceiveError:
        showErrorAlert(link.argument, true);
        break;
    case TaskListLink::DoPointsTask:
        // Pops back to the root of the navigation stack; without a stack nothing happens.
        if (navigationController())
            navigationController()->popToRootViewControllerAnimated(true);
        break;
    case TaskListLink::OpenWeb:
        // An argument whose text cannot be read opens the tutorial page with an empty address.
        openNewWebViewWithUrl(commandLinkText(link.argument).value_or(QString()));
        break;
    case TaskListLink::NoAccount:
        // Once the member confirms, the flag is cleared and the bind page is pushed.
        AlertView::showAlert(QString(), QStringLiteral("您还没有绑定淘宝账号，请先绑定淘宝账号"),
                             QStringLiteral("确定"), {}, [self](int) {
                                 if (!self)
                                     return;
                                 self->m_locationErrer = false;
                                 self->goToBindTaobao();
                             });
        break;
    case TaskListLink::None:
        break;
    }
    return false;
}

// The alert shows the decoded argument. Its button continues the task in progress for receive
// errors, or goes back to the previous screen otherwise; goOnTask pushes nothing when no task is
// in progress or its account is unknown.
void TaskListWebViewController::showErrorAlert(const QString &argument, bool goOn)
{
    QPointer<TaskListWebViewController> self(this);
    AlertView::showAlert(QString(), commandLinkText(argument).value_or(QString()), QStringLiteral("确定"), {},
                         [self, goOn](int) {
                             if (!self)
                                 return;
                             self->m_locationErrer = false;
                             if (goOn)
                                 goOnTask(self);
                             else
                                 self->backToPreView();
                         });
}

void TaskListWebViewController::taskTaken(const QString &argument)
{
    // Called before the link is checked, so a link with too few fields still triggers it.
    UserInfo::shareInstance()->getTastData();
    const std::optional<TakenTask> task = takenTask(argument);
    if (!task) {
        qCInfo(lcTaskList) << "a task-taken link without its six fields was dropped";
        return;
    }
    // The task page is filled from the link's fields plus this list's account.
    auto *page = new TaskStartViewController;
    page->setOrderId(task->orderId);
    page->setTaskId(task->taskId);
    page->setTaskType(task->taskType);
    page->setTaobaoId(task->taobaoId);
    page->setWebHeight(kTaskPageWebHeight);
    page->setTaobao(m_taobao);
    page->setTask_classify(task->taskClassify);
    page->setHidesBottomBarWhenPushed(true);
    QPointer<TaskListWebViewController> self(this);
    // When the task page fires its block, the list page reloads if it and its web view still
    // exist.
    page->handleAUsuaBlock([self] {
        if (self && self->m_mainWeb)
            self->m_mainWeb->reload();
    });
    // Without a navigation stack the page is never shown, so it is deleted later. The reminder
    // below is scheduled either way.
    if (navigationController())
        navigationController()->pushViewController(page, true);
    else
        page->deleteLater();

    // A one-off local notification, one second from now, carries the link's reminder text.
    LocalNotification reminder;
    reminder.fireDate = Clock::current().now().addMSecs(kReminderDelayMs);
    reminder.timeZone = QTimeZone::systemTimeZone();
    reminder.repeatInterval = 0;
    reminder.soundName = LocalNotification::defaultSoundName();
    reminder.alertBody = task->reminder;
    reminder.applicationIconBadgeNumber = 0;
    reminder.userInfo = {{QStringLiteral("name"), QStringLiteral("test")}};
    LocalNotifications::shared().scheduleLocalNotification(reminder);
}

void TaskListWebViewController::webViewDidFinishLoad(WebView *)
{
    // A finished load ends any refresh: the last-updated date moves to now and the header is told
    // loading has finished.
    m_reloading = false;
    m_lastReFreshDate = Clock::current().now();
    if (m_refreshHeaderView && m_scrollView)
        m_refreshHeaderView->zelRefreshScrollViewDataSourceDidFinishedLoading(m_scrollView);
}

// A failure also closes the header, but the last-updated date stays at the last successful load.
void TaskListWebViewController::didFailLoadWithError(WebView *, const WebViewError &error)
{
    qCInfo(lcTaskList) << "the task list page failed:" << error.description;
    m_locationErrer = false;
    m_reloading = false;
    if (m_refreshHeaderView && m_scrollView)
        m_refreshHeaderView->zelRefreshScrollViewDataSourceDidFinishedLoading(m_scrollView);
}

// Ignores any header but its own. Over the limit, the header is closed at once and an alert is
// shown with nothing reloaded. Otherwise the page reloads and the refresh is recorded, so refused
// pulls never count toward the limit.
void TaskListWebViewController::zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view)
{
    if (view != m_refreshHeaderView)
        return;
    TaskRefreshRecord *record = TaskRefreshRecord::shareInstance();
    if (!record->allowsRefresh()) {
        if (m_scrollView)
            view->zelRefreshScrollViewDataSourceDidFinishedLoading(m_scrollView);
        AlertView::showAlert(QString(), refreshLimitMessage(), QStringLiteral("确定"));
        return;
    }
    if (m_mainWeb)
        m_mainWeb->reload();
    record->pushARecord();
}

bool TaskListWebViewController::zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view)
{
    return view == m_refreshHeaderView && m_reloading;
}

QDateTime TaskListWebViewController::zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view)
{
    return view == m_refreshHeaderView ? m_lastReFreshDate : QDateTime();
}

void TaskListWebViewController::goToBindTaobao()
{
    // As with the task page, without a navigation stack the bind page is deleted later instead of
    // shown.
    auto *page = new TWKBindTaoViewControllerViewController;
    page->setHidesBottomBarWhenPushed(true);
    if (navigationController())
        navigationController()->pushViewController(page, true);
    else
        page->deleteLater();
}

void TaskListWebViewController::openNewWebViewWithUrl(const QString &url)
{
    pushTutorialPage(this, url);
}
