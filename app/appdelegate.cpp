/*
 * Runs the application's launch and life cycle: it builds the window, registers itself as the
 * account shell, wires up push, analytics and sharing, and switches the root screen between the
 * start, login and main screens. Each move to a login or start screen raises a generation counter,
 * so a delayed switch to the main interface can see that a logout came in between and skip itself.
 * A push payload waits in m_userInfo until a login notification or a saved password lets it be
 * shown. Going to the background stores the time, and coming back compares the time away with
 * MaximumBackgroundSeconds.
 */
#include "app/appdelegate.h"

#include "account/anotherloginviewcontroller.h"
#include "account/forcedlogout.h"
#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/twkstartviewcontoller.h"
#include "account/userinfo.h"
#include "app/documentsserver.h"
#include "app/logging.h"
#include "app/maininterface.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/dispatch.h"
#include "platform/hostavailability.h"
#include "platform/launcher.h"
#include "platform/localnotifications.h"
#include "platform/notificationcenter.h"
#include "platform/pushserviceclient.h"
#include "platform/qqsdk.h"
#include "platform/shareservice.h"
#include "platform/statusbar.h"
#include "platform/usageanalyticsclient.h"
#include "platform/userdefaults.h"
#include "platform/wechatsdk.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

// It is set at the end of didFinishLaunchingWithOptions, so appDelegate() returns null before
// launch has finished and after this object has been destroyed.
QPointer<AppDelegate> g_appDelegate;

const QString kLoginSucceedNotification = QStringLiteral("LoginSucceedNotification");
const QString kSleepTimeKey = QStringLiteral("sleepTime");

bool isAvailable(const QVariant &value)
{
    return OperatorCenter::shareInstance()->isCurrentStringAvailable(value);
}

} // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent) {}

AppDelegate::~AppDelegate()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // The shell is cleared only while it is still this object, so another registered shell is left
    // in place.
    if (AccountShell::current() == this)
        AccountShell::setCurrent(nullptr);
}

AppDelegate *AppDelegate::appDelegate()
{
    return g_appDelegate.data();
}

bool AppDelegate::didFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    // Every login success marks push as ready and shows any payload kept from the launch or from
    // an earlier push.
    NotificationCenter::defaultCenter().addObserver(this, kLoginSucceedNotification,
                                                    [this](const Notification &) { changeNotiState(); });

    m_window = std::make_unique<PhoneWindow>();
    m_window->setWindowTitle(QCoreApplication::applicationName());
    StatusBar::shared().setHidden(true, StatusBar::Animation::Fade);
    OperatorCenter::shareInstance()->setAppDelegate(this);
    AccountShell::setCurrent(this);
    // The web screen calls back through a QPointer, so a chat request that comes after this object
    // is gone is dropped.
    TWKCustemWebViewController::setChatWithCustomerService([guard = QPointer<AppDelegate>(this)](const QString &qq) {
        if (guard)
            guard->chatWithCustomerService(qq);
    });

    // A desktop cannot say which phone applications are installed; the settings list them.
    for (const QString &scheme : Config::instance().valueList(QLatin1String(Config::HandledSchemes)))
        Launcher::shared().setSchemeHandled(scheme, true);

    LocalNotifications &notifications = LocalNotifications::shared();
    notifications.registerUserNotificationSettings(UserNotificationTypeBadge | UserNotificationTypeSound
                                                   | UserNotificationTypeAlert);
    connect(&notifications, &LocalNotifications::didReceiveLocalNotification, this,
            &AppDelegate::didReceiveLocalNotification);

    auto *start = new TWKStartViewContoller;
    setCurrentViewController(start);
    m_window->show();

    PushServiceClient &push = PushServiceClient::shared();
    push.requestNotificationPermission(UserNotificationTypeBadge | UserNotificationTypeSound
                                       | UserNotificationTypeAlert);
    push.startPushService(launchOptions);
    const QVariant launchPayload = launchOptions.value(QLatin1String(LaunchOptionsRemoteNotificationKey));
    // Only a payload in map form from a remote-notification launch is kept; it waits here until a
    // login notification shows it.
    if (launchPayload.typeId() == QMetaType::QVariantMap)
        m_userInfo = launchPayload.toMap();

    const Config &config = Config::instance();
    UsageAnalyticsClient &analytics = UsageAnalyticsClient::shared();
    analytics.startReporting(config.value(Config::AnalyticsAppKey), UsageAnalyticsClient::ReportPolicy::SendAtInterval,
                             QLatin1String(Channel));
    // Analytics are uploaded every 600 seconds.
    analytics.setUploadInterval(600);
    analytics.setCrashCapture(true);
    analytics.logEvent(QStringLiteral("openApp"), {{QStringLiteral("Channel"), QLatin1String(Channel)}});
    analytics.setReportedVersion(QCoreApplication::applicationVersion());

    WeChatSdk::shared().registerApp(config.value(Config::WeChatAppId));

    ShareService &share = ShareService::shared();
    share.registerApp(config.value(Config::ShareAppKey));
    share.connectQZone(config.value(Config::QQAppId), config.value(Config::QQAppKey), QQSdk::shared());
    share.connectQQ(config.value(Config::QQAppId), QQSdk::shared());
    share.importQQClass(QQSdk::shared());
    share.connectWeChat(config.value(Config::WeChatShareAppId), config.value(Config::WeChatAppSecret),
                        WeChatSdk::shared());

    // The host availability notifier is created and started five seconds after launch, not during
    // it.
    dispatchAfter(5.0, this, [this] {
        m_reachAbility = std::make_unique<HostAvailabilityNotifier>(Config::instance().value(Config::ProbeHost));
        m_reachAbility->startNotifier();
    });

    // The life cycle follows the window from here on; being shown, it becomes active first.
    connect(&m_lifecycle, &ApplicationLifecycle::didEnterBackground, this, &AppDelegate::applicationDidEnterBackground);
    connect(&m_lifecycle, &ApplicationLifecycle::willEnterForeground, this,
            &AppDelegate::applicationWillEnterForeground);
    connect(&m_lifecycle, &ApplicationLifecycle::didBecomeActive, this, &AppDelegate::applicationDidBecomeActive);
    m_lifecycle.watch(m_window.get());

    // This is assigned last, after the window, the services and the life-cycle signals are in
    // place.
    g_appDelegate = this;
    return true;
}

void AppDelegate::setCurrentViewController(ViewController *screen)
{
    // A null screen, or the one already shown, is ignored, so repeated calls do not replace the
    // window's root.
    if (!screen || screen == m_currentViewController)
        return;
    m_currentViewController = screen;
    // The window clears its root layer (the old root goes once control is back in the event
    // loop) and makes the appearance calls; alerts, the overlay and presented screens stay.
    // Hidden first: the screen shows it again as it comes into view.
    StatusBar::shared().setHidden(true, StatusBar::Animation::None);
    m_window->setRootViewController(screen);
}

void AppDelegate::setCurrentMainViewDisplay()
{
    setCurrentViewController(MainInterface::build(this));
    // Task progress is loaded and the message engine started each time the main interface becomes
    // the root.
    UserInfo::shareInstance()->getTastData();
    UserInfo::shareInstance()->startMessageEngine();
}

std::function<void()> AppDelegate::pendingMainViewDisplay()
{
    // The generation is captured now, and the returned call shows the main interface only if
    // nothing has raised it since. Example: 3 is captured, backToLoginView raises it to 4, and the
    // call sees 3 != 4 and does nothing.
    const quint64 generation = m_rootGeneration;
    return [guard = QPointer<AppDelegate>(this), generation] {
        if (!guard)
            return;
        if (generation != guard->m_rootGeneration) {
            qCInfo(lcApp) << "a logout came first: the main interface is not shown";
            return;
        }
        guard->setCurrentMainViewDisplay();
    };
}

void AppDelegate::setCurrentMainViewDisplayAfter(double seconds)
{
    // Going through pendingMainViewDisplay means a logout during the delay cancels the switch.
    dispatchAfter(seconds, this, pendingMainViewDisplay());
}

void AppDelegate::backToLoginView()
{
    // The counter is raised at once, before the queued switch runs, so any main-interface switch
    // still pending already sees the logout.
    ++m_rootGeneration;
    dispatchMain([guard = QPointer<AppDelegate>(this)] {
        if (!guard)
            return;
        // Here the login screen is wrapped in a navigation controller; setLoginViewDisplay shows
        // it bare.
        guard->setCurrentViewController(new NavigationController(new TWKLoginViewController));
    });
}

void AppDelegate::setLoginViewDisplay()
{
    ++m_rootGeneration;
    setCurrentViewController(new TWKLoginViewController);
}

void AppDelegate::showAnOtherLoginView()
{
    ++m_rootGeneration;
    dispatchMain([guard = QPointer<AppDelegate>(this)] {
        if (!guard)
            return;
        guard->setCurrentViewController(new AnOtherLoginViewController);
    });
}

void AppDelegate::setMessageBadge(int count)
{
    // With no tab bar controller there is no badge to change.
    QVTabBarController *tabs = tabBarController();
    if (!tabs)
        return;
    // Tab index 3 carries the message badge: a count of one or more shows it, and zero or less
    // hides it.
    if (count >= 1)
        tabs->tabBar()->showBadgeWithIndex(3);
    else
        tabs->tabBar()->hideBadgeWithIndex(3);
}

void AppDelegate::selectTab(int index)
{
    if (QVTabBarController *tabs = tabBarController())
        tabs->setSelectedIndex(index);
}

void AppDelegate::setBadgeValue(long value, int index)
{
    if (QVTabBarController *tabs = tabBarController())
        tabs->tabBar()->setBadgeValue(value, index);
}

// A tab selection needs no action here.
void AppDelegate::tabBarController(QVTabBarController *, ViewController *) {}

void AppDelegate::showErrorWithStatus(const QString &text)
{
    StatusOverlay::showErrorWithStatus(text, StatusOverlay::kDefaultDelay);
}

void AppDelegate::dismissStatusOverlay()
{
    StatusOverlay::dismiss();
}

void AppDelegate::chatWithCustomerService(const QString &qqNumber)
{
    // The result code goes to handleSendResult, which shows an alert for the failure codes it
    // knows.
    const QQSdk::SendResult result = QQSdk::shared().sendRequest(QQSendMessageRequest{QQChatMessage{qqNumber}});
    handleSendResult(result);
}

void AppDelegate::handleSendResult(int code)
{
    QString message;
    switch (code) {
    case QQSdk::SendFailed:
        message = QStringLiteral("发送失败");
        break;
    case QQSdk::QQNotInstalled:
        message = QStringLiteral("未安装手Q");
        break;
    case QQSdk::ApiNotSupported:
        message = QStringLiteral("API接口不支持");
        break;
    case QQSdk::MessageTypeInvalid:
    case QQSdk::MessageContentNull:
    case QQSdk::MessageContentInvalid:
        message = QStringLiteral("发送参数错误");
        break;
    case QQSdk::AppNotRegistered:
        message = QStringLiteral("App未注册");
        break;
    // Success, and any code not listed above, shows nothing.
    default:
        return;
    }
    AlertView::showAlert(QStringLiteral("Error"), message, QStringLiteral("取消"));
}

void AppDelegate::excuteExtendOperationWhileLoginSuccess()
{
    // The id is read on the calling thread and copied into the task; only the analytics event is
    // logged from the global queue.
    const QString userId = UserInfo::shareInstance()->userId();
    dispatchGlobal([userId] {
        UsageAnalyticsClient::shared().logEvent(
            QStringLiteral("login"),
            {{QStringLiteral("Channel"), QLatin1String(Channel)}, {QStringLiteral("userid"), userId}});
    });
}

void AppDelegate::changeNotiState()
{
    m_isAlreadyPush = true;
    if (!m_userInfo.isEmpty())
        dealNotificationWithUserInfo();
}

void AppDelegate::dealNotificationWithUserInfo()
{
    const QVariantMap aps = m_userInfo.value(QStringLiteral("aps")).toMap();
    const QVariant url = m_userInfo.value(QStringLiteral("url"));
    // A payload without a usable url shows no alert at all.
    if (!isAvailable(url))
        return;
    // A payload may carry any address; only a web page opens.
    const QUrl address(url.toString().trimmed());
    const QString scheme = address.scheme().toLower();
    // An http or https address with a host passes; a tel: or file: address, or an address with no
    // host, is refused.
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || address.host().isEmpty()) {
        qCWarning(lcApp) << "a push payload's address is not a web page; it is not opened";
        return;
    }
    const QString alert = aps.value(QStringLiteral("alert")).toString();
    // The page opens only when the alert's button is pressed; which button was pressed is not
    // checked.
    AlertView::showAlert(QStringLiteral("通知"), alert, QStringLiteral("查看"), {},
                         [guard = QPointer<AppDelegate>(this), address](int) {
                             if (guard)
                                 guard->presentNotificationPage(address);
                         });
}

void AppDelegate::presentNotificationPage(const QUrl &address)
{
    // The page is presented over the current root; if there is no root, nothing opens.
    ViewController *root = m_currentViewController.data();
    if (!root)
        return;
    auto *page = new TWKCustemWebViewController(QStringLiteral("通知"), 1, address.toString(), true, true,
                                                WebView::UseProtocolCachePolicy);
    page->setIsPresent(true);
    root->presentViewController(page, true);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken)
{
    PushServiceClient::shared().submitDeviceToken(deviceToken);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString &error)
{
    qCWarning(lcApp).noquote() << "Error:" << error;
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap &payload)
{
    m_userInfo = payload;
    // A payload is shown at once only when a saved password exists; otherwise it waits in
    // m_userInfo for the next login notification.
    if (isAvailable(LoginRecord::password()))
        dealNotificationWithUserInfo();
}

void AppDelegate::handleActionWithIdentifier(const QString &identifier, const QVariantMap &payload,
                                             const std::function<void()> &completionHandler)
{
    Q_UNUSED(payload)
    if (identifier == QLatin1String("ACCEPT_IDENTIFIER"))
        qCInfo(lcApp) << "ACCEPT_IDENTIFIER is clicked";
    // The completion handler runs for every identifier, not only the accepted one.
    if (completionHandler)
        completionHandler();
}

void AppDelegate::didReceiveLocalNotification(const LocalNotification &)
{
    LocalNotifications::shared().setApplicationIconBadgeNumber(0);
}

bool AppDelegate::handleOpenURL(const QUrl &url)
{
    return ShareService::shared().handleOpenURL(url, this);
}

bool AppDelegate::openURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation)
{
    return ShareService::shared().handleOpenURL(url, sourceApplication, annotation, this);
}

void AppDelegate::applicationDidEnterBackground()
{
    UserDefaults &defaults = UserDefaults::standard();
    // The time of leaving is stored as date text, and applicationWillEnterForeground reads it back
    // to measure the time away.
    defaults.setObject(LoginRecord::dateText(Clock::current().now()), kSleepTimeKey);
    if (!defaults.synchronize())
        qCWarning(lcApp) << "the settings file could not be written";
}

void AppDelegate::applicationWillEnterForeground()
{
    const qint64 elapsed =
        LoginRecord::secondsSince(LoginRecord::dateFromValue(UserDefaults::standard().objectForKey(kSleepTimeKey)));
    // Both sides are whole seconds, so elapsed < limit + 1 means elapsed ≤ limit. With a limit of
    // 300, being away for 300 seconds restarts the engines and keeps the screen, while 301 seconds
    // goes back to the start screen.
    if (elapsed < MaximumBackgroundSeconds + 1) {
        UserInfo::shareInstance()->startMessageEngine();
        UserInfo::shareInstance()->startUserAgentEngine();
        return;
    }
    // Returning to the start screen counts as a logout for any switch to the main interface that
    // is still pending.
    ++m_rootGeneration;
    setCurrentViewController(new TWKStartViewContoller);
}

void AppDelegate::applicationDidBecomeActive()
{
    // Becoming active clears both the local icon badge and the badge count on the server.
    LocalNotifications::shared().setApplicationIconBadgeNumber(0);
    PushServiceClient::shared().clearServerBadge();
}

bool AppDelegate::startServer()
{
    // The application's own documents folder, not the user's.
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Documents");
    // mkpath creates the folder and any missing parents. The server object is built only once, and
    // later calls start that same object again.
    QDir().mkpath(documents);
    if (!m_httpServer)
        m_httpServer = std::make_unique<DocumentsServer>(documents);
    return m_httpServer->start(DocumentsServer::DefaultPort);
}
