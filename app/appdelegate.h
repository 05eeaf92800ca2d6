#pragma once

#include "account/accountshell.h"
#include "foundation/screenkit/tabbar/qvtabbarcontroller.h"
#include "platform/applicationlifecycle.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class DocumentsServer;
class HostAvailabilityNotifier;
class PhoneWindow;
class ViewController;
struct LocalNotification;

// The application's delegate: starts the system, owns the window and decides which screen is its
// root (the start screen, the login form, the forced-logout screen or the four-tab main
// interface). It also starts the outside services, keeps a push payload until a member is
// logged in, hands incoming addresses to the social-share package and opens the customer-service
// chat. Every root switch runs on the main thread.
class AppDelegate final : public QObject, public AccountShell, public QVTabBarControllerDelegate
{
    Q_OBJECT

public:
    // The launch options' key for a push payload that started the application.
    static constexpr const char *LaunchOptionsRemoteNotificationKey = "remoteNotification";
    // A return from the background later than this (in whole seconds) starts over.
    static constexpr qint64 MaximumBackgroundSeconds = 21600;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The delegate remembered at launch.
    static AppDelegate *appDelegate();

    // The launch sequence; answers true.
    bool didFinishLaunchingWithOptions(const QVariantMap &launchOptions = {});

    PhoneWindow *window() const { return m_window.get(); }
    ViewController *currentViewController() const { return m_currentViewController.data(); }
    // The main interface while it is the root, else null.
    // The four-tab interface while it is the root.
    QVTabBarController *tabBarController() const
    {
        return qobject_cast<QVTabBarController *>(m_currentViewController.data());
    }
    QVariantMap userInfo() const { return m_userInfo; }
    bool isAlreadyPush() const { return m_isAlreadyPush; }
    HostAvailabilityNotifier *reachAbility() const { return m_reachAbility.get(); }
    ApplicationLifecycle &lifecycle() { return m_lifecycle; }

    // Root switching (AccountShell).
    void setCurrentViewController(ViewController *screen) override;
    void setCurrentMainViewDisplay() override;
    void setCurrentMainViewDisplayAfter(double seconds) override;
    std::function<void()> pendingMainViewDisplay() override;
    void backToLoginView() override;
    void showAnOtherLoginView() override;
    void selectTab(int index) override;
    void setLoginViewDisplay();

    void setMessageBadge(int count) override;
    void setBadgeValue(long value, int index);
    void tabBarController(QVTabBarController *tabBarController, ViewController *didSelectViewController) override;
    void showErrorWithStatus(const QString &text) override;
    void dismissStatusOverlay() override;

    void chatWithCustomerService(const QString &qqNumber);
    void handleSendResult(int code);
    void excuteExtendOperationWhileLoginSuccess() override;

    // Push payloads.
    void changeNotiState();
    void dealNotificationWithUserInfo();
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const QString &error);
    void didReceiveRemoteNotification(const QVariantMap &payload);
    void handleActionWithIdentifier(const QString &identifier, const QVariantMap &payload,
                                    const std::function<void()> &completionHandler);
    void didReceiveLocalNotification(const LocalNotification &notification);

    // Addresses handed to this application by other applications.
    bool handleOpenURL(const QUrl &url);
    bool openURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation);

    // The life cycle, from the window (minimised or hidden = background).
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();

    // The local HTTP server over the documents folder; nothing starts it.
    bool startServer();
    DocumentsServer *httpServer() const { return m_httpServer.get(); }

private:
    void presentNotificationPage(const QUrl &address);

    QPointer<ViewController> m_currentViewController;
    bool m_isAlreadyPush = false;
    std::unique_ptr<PhoneWindow> m_window;
    std::unique_ptr<HostAvailabilityNotifier> m_reachAbility;
    QVariantMap m_userInfo;
    std::unique_ptr<DocumentsServer> m_httpServer;
    ApplicationLifecycle m_lifecycle;
    // Counts forced logouts and returns to the login form: a delayed switch to the main
    // interface that was scheduled before one of them is dropped.
    quint64 m_rootGeneration = 0;
};
