/*
 * These tests drive the application delegate through the AppShellTest fixture, which launches it
 * with optional launch options and gives access to the root screen, a clock the test moves by hand
 * and a stub web service. PlatformRecorder keeps every call made to an outside service by layer
 * and name, so a test can check the order of those calls and their arguments. Alerts are found and
 * tapped through the modal helpers, and waitUntil polls until a condition holds because alerts and
 * presented screens arrive some turns of the event loop later. Each case that needs a fresh
 * application calls TearDown and SetUp itself.
 */
#include "support/appshellfixture.h"

#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/twkstartviewcontoller.h"
#include "account/userinfo.h"
#include "foundation/screenkit/badgeview.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "platform/config.h"
#include "platform/launcher.h"
#include "platform/localnotifications.h"
#include "platform/notificationcenter.h"
#include "platform/platformrecorder.h"
#include "platform/qqsdk.h"
#include "platform/settingsfile.h"
#include "platform/statusbar.h"
#include "platform/userdefaults.h"
#include "support/modaltesting.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST_F(AppShellTest, TheLaunchStartsTheOutsideServicesInOrder)
{
    // The remote notification payload passed at launch must come back from userInfo() unchanged.
    launch({{AppDelegate::LaunchOptionsRemoteNotificationKey, QVariantMap{{"url", "http://web.example/n"}}}});
    EXPECT_TRUE(qobject_cast<TWKStartViewContoller *>(root()));
    EXPECT_TRUE(delegate->window()->isVisible());
    EXPECT_EQ(delegate->window()->size(), QSize(375, 667));
    EXPECT_EQ(AppDelegate::appDelegate(), delegate.get());
    EXPECT_EQ(delegate->userInfo().value("url").toString(), "http://web.example/n") << "the launch payload is kept";

    // The list indices used below follow this order after the StatusBar calls are filtered out: 3
    // is startReporting, 4 setUploadInterval, 6 logEvent, 7 setReportedVersion, 8 the WeChat SDK
    // registration and 14 connectWeChat. Any entry added or moved above them shifts those indices.
    const QStringList expected = {
        "LocalNotifications.registerUserNotificationSettings",
        "PushServiceClient.requestNotificationPermission",
        "PushServiceClient.startPushService",
        "UsageAnalyticsClient.startReporting",
        "UsageAnalyticsClient.setUploadInterval",
        "UsageAnalyticsClient.setCrashCapture",
        "UsageAnalyticsClient.logEvent",
        "UsageAnalyticsClient.setReportedVersion",
        "WeChatSdk.registerApp",
        "ShareService.registerApp",
        "ShareService.connectQZone",
        "ShareService.connectQQ",
        "QQSdk.registerApp",
        "ShareService.importQQClass",
        "ShareService.connectWeChat",
        "ApplicationLifecycle.didBecomeActive",
        "LocalNotifications.setApplicationIconBadgeNumber",
        "PushServiceClient.clearServerBadge",
    };
    // The status bar's changes interleave; they are the screens' business.
    QList<PlatformCall> calls = PlatformRecorder::shared().calls();
    // The filtering works on a copy, so the recorder's own log keeps the StatusBar calls that the
    // next check reads.
    calls.removeIf([](const PlatformCall &call) { return call.layer == "StatusBar"; });
    QStringList names;
    for (const PlatformCall &call : calls)
        names.append(call.name());
    EXPECT_EQ(names, expected);
    // The launch hides the status bar first, and the start screen later shows it again.
    EXPECT_EQ(PlatformRecorder::shared().callNames("StatusBar").first(), "StatusBar.setHidden");
    EXPECT_FALSE(StatusBar::shared().isHidden()) << "the start screen showed it again";
    const Config &config = Config::instance();
    EXPECT_EQ(calls[3].arguments.value("appKey").toString(), config.value(Config::AnalyticsAppKey));
    EXPECT_EQ(calls[3].arguments.value("channelId").toString(), "tarnwick");
    EXPECT_EQ(calls[4].arguments.value("seconds").toInt(), 600);
    EXPECT_EQ(calls[6].arguments.value("event").toString(), "openApp");
    EXPECT_EQ(calls[6].arguments.value("attributes").toMap(), QVariantMap({{"Channel", "tarnwick"}}));
    EXPECT_EQ(calls[7].arguments.value("version").toString(), QCoreApplication::applicationVersion());
    EXPECT_EQ(calls[8].arguments.value("appId").toString(), config.value(Config::WeChatAppId));
    EXPECT_EQ(calls[14].arguments.value("appId").toString(), config.value(Config::WeChatShareAppId));

    // The availability notifier starts five seconds later.
    EXPECT_FALSE(delegate->reachAbility());
    // The notifier is null right after launch and is set only once the delay has passed, so the
    // test polls instead of checking once.
    ASSERT_TRUE(waitUntil([&] { return delegate->reachAbility() != nullptr; }));
    EXPECT_EQ(delegate->reachAbility()->hostName(), config.value(Config::ProbeHost));
}

TEST_F(AppShellTest, SettingTheCurrentRootAgainChangesNothing)
{
    launch();
    ViewController *start = root();
    int loads = 0;
    // The screen goes when the fixture tears the application down, after this scope: the
    // connection must end with the scope, or the count would be written into a stack frame
    // that is gone by then.
    QObject scope;
    QObject::connect(start, &QObject::destroyed, &scope, [&] { ++loads; });
    // Passing the screen that is already the root must neither replace nor delete it, so the
    // destroyed count has to stay at zero.
    delegate->setCurrentViewController(start);
    // The wait gives any deferred deletion a chance to run before the count is read.
    QTest::qWait(20);
    EXPECT_EQ(root(), start);
    EXPECT_EQ(loads, 0);
    // The screen also keeps its appeared state instead of being taken off and shown again.
    EXPECT_EQ(start->appearance(), ViewController::Appearance::Appeared);
}

// Minimised or hidden is the background; the time away decides between going on and starting over.
TEST_F(AppShellTest, AReturnFromTheBackgroundGoesOnOrStartsOver)
{
    struct Case
    {
        qint64 awaySeconds;
        bool startsOver;
    };
    // The two cases mark the limit: away for 21600 seconds the session goes on, and one second
    // more starts over on the start screen.
    const Case cases[] = {{21600, false}, {21601, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.awaySeconds);
        // Each case begins with a fresh application and clock, so the previous case's screens and
        // stored sleep time can't carry over.
        TearDown();
        SetUp();
        launch();
        delegate->setCurrentMainViewDisplay();
        ASSERT_TRUE(mainInterfaceShows());
        // The engines are stopped before leaving, so when the message engine is found active
        // afterwards, the return itself restarted it.
        UserInfo::shareInstance()->stopEngines();

        delegate->window()->showMinimized();
        EXPECT_EQ(delegate->lifecycle().state(), ApplicationLifecycle::State::Background);
        // Minimising records the fixture clock's current time under "sleepTime", read back through
        // LoginRecord::dateFromValue.
        EXPECT_EQ(LoginRecord::dateFromValue(UserDefaults::standard().objectForKey("sleepTime")), clock.now());
        clock.advance(c.awaySeconds);
        // The log is cleared so that the check for clearServerBadge below sees only calls made by
        // the return.
        PlatformRecorder::shared().clear();
        delegate->window()->showNormal();
        EXPECT_EQ(delegate->lifecycle().state(), ApplicationLifecycle::State::Active);
        EXPECT_EQ(qobject_cast<TWKStartViewContoller *>(root()) != nullptr, c.startsOver);
        EXPECT_EQ(UserInfo::shareInstance()->isMessageEngineActive(), !c.startsOver);
        // Becoming active clears the icon badge and the push service's badge either way.
        EXPECT_EQ(LocalNotifications::shared().applicationIconBadgeNumber(), 0);
        EXPECT_TRUE(PlatformRecorder::shared().callNames().contains("PushServiceClient.clearServerBadge"));
    }

    // No stored date counts as a long absence.
    UserDefaults::standard().removeObjectForKey("sleepTime");
    // This calls the foreground handler directly, without any window state change, while the main
    // interface is showing.
    delegate->setCurrentMainViewDisplay();
    delegate->applicationWillEnterForeground();
    EXPECT_TRUE(qobject_cast<TWKStartViewContoller *>(root()));
}

// A switch to the main interface waiting for its moment is dropped by a forced logout or a
// return to the login form, not by anything else.
TEST_F(AppShellTest, APendingMainInterfaceGivesWayToALogout)
{
    launch();
    struct Case
    {
        const char *name;
        std::function<void(AppDelegate &)> between;
        bool shows;
    };
    const Case cases[] = {
        {"nothing between", [](AppDelegate &) {}, true},
        {"forced logout", [](AppDelegate &d) { d.showAnOtherLoginView(); }, false},
        {"back to the form", [](AppDelegate &d) { d.backToLoginView(); }, false},
        {"a push payload", [](AppDelegate &d) { d.didReceiveRemoteNotification({}); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins on a new start screen and takes the delayed display closure before the
        // step in between runs.
        delegate->setCurrentViewController(new TWKStartViewContoller);
        const std::function<void()> show = delegate->pendingMainViewDisplay();
        c.between(*delegate);
        // The wait lets anything the step in between deferred take effect before the closure is
        // called.
        QTest::qWait(20);
        // The closure is called in every case; only the step in between decides whether the main
        // interface appears.
        show();
        EXPECT_EQ(mainInterfaceShows(), c.shows);
    }
}

TEST_F(AppShellTest, AFiredLocalNotificationClearsTheBadge)
{
    launch();
    // The badge starts at 4 and the notification carries 7, so a final value of 0 shows that
    // firing clears the badge rather than applying the notification's number.
    LocalNotifications::shared().setApplicationIconBadgeNumber(4);
    LocalNotification n;
    n.fireDate = clock.now();
    n.applicationIconBadgeNumber = 7;
    n.alertBody = "提醒";
    LocalNotifications::shared().scheduleLocalNotification(n);
    // A notification drops out of the scheduled list once it fires, which is how the test knows
    // that it fired.
    ASSERT_TRUE(waitUntil([&] { return LocalNotifications::shared().scheduledLocalNotifications().isEmpty(); }));
    EXPECT_EQ(LocalNotifications::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(AppShellTest, APushPayloadShowsItsAlertOnlyForAMemberAndAWebAddress)
{
    launch();
    struct Case
    {
        const char *name;
        QVariant url;
        bool passwordStored;
        bool alert;
    };
    // A stored password counts as a member. Only an http or https address with a member gives an
    // alert; a blank, missing, file or other-scheme address gives none.
    const Case cases[] = {
        {"web page, member", sharedStub().url("web/notice?id=1").toString(), true, true},
        {"secure page, member", "https://127.0.0.1:1/n", true, true},
        {"no member", "http://web.example/n", false, false},
        {"blank address", "  ", true, false},
        {"no address", QVariant(), true, false},
        {"not a web page", "file:///etc/passwd", true, false},
        {"another application", "taobao://item.taobao.com/item.htm?id=1", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.passwordStored)
            LoginRecord::setPassword("demo1234");
        else
            LoginRecord::removePassword();
        // The alert text keeps its markup, and the alert shows it under the title "通知".
        QVariantMap payload{{"aps", QVariantMap{{"alert", "<b>新任务</b>上线"}}}};
        if (c.url.isValid())
            payload.insert("url", c.url);
        delegate->didReceiveRemoteNotification(payload);
        EXPECT_EQ(delegate->userInfo(), payload) << "kept either way";
        // An alert may come some turns of the event loop later; its absence is looked for after
        // a moment.
        if (c.alert)
            EXPECT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        else
            QTest::qWait(30);
        // This check runs for both outcomes once the wait above has passed.
        EXPECT_EQ(showingModal() != nullptr, c.alert);
        if (showingModal()) {
            EXPECT_EQ(showingModalText(), "通知\n<b>新任务</b>上线");
            EXPECT_EQ(showingModalButtons(), QStringList({"查看"}));
            EXPECT_TRUE(tapModalButton("查看"));
            // Tapping the button presents a web page on the root screen with the payload's address
            // and the title "通知".
            ASSERT_TRUE(waitUntil([&] { return root()->presentedViewController() != nullptr; }));
            auto *page = qobject_cast<TWKCustemWebViewController *>(root()->presentedViewController());
            ASSERT_TRUE(page);
            EXPECT_EQ(page->navTitle(), "通知");
            EXPECT_EQ(page->urlStr(), c.url.toString());
            EXPECT_TRUE(page->isPresent());
            EXPECT_EQ(page->leftButtonType(), 1);
            EXPECT_TRUE(page->scrollEnabled());
            EXPECT_TRUE(page->needToolBar());
            // The page is dismissed without animation and the test waits, so the next case starts
            // with nothing presented.
            root()->dismissViewControllerAnimated(false);
            QTest::qWait(20);
        }
    }
}

TEST_F(AppShellTest, AKeptPayloadShowsAgainOnEveryLoginNotification)
{
    launch({{AppDelegate::LaunchOptionsRemoteNotificationKey,
             QVariantMap{{"aps", QVariantMap{{"alert", "hello"}}}, {"url", sharedStub().url("web/n").toString()}}}});
    // isAlreadyPush starts false, and after two login notifications, each of which showed the kept
    // alert again, it is true.
    EXPECT_FALSE(delegate->isAlreadyPush());
    for (int i = 0; i < 2; ++i) {
        NotificationCenter::defaultCenter().postNotificationName("LoginSucceedNotification");
        ASSERT_TRUE(waitUntil([&] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), "通知\nhello");
        EXPECT_TRUE(tapModalButton(0));
        ASSERT_TRUE(waitUntil([&] { return root()->presentedViewController() != nullptr; }));
        root()->dismissViewControllerAnimated(false);
        QTest::qWait(20);
    }
    EXPECT_TRUE(delegate->isAlreadyPush());
}

TEST_F(AppShellTest, TheCustomerServiceChatReportsTheQQClientsAnswer)
{
    launch();
    struct Case
    {
        const char *number;
        bool qqInstalled;
        const char *alert; // nullptr: none
    };
    const Case cases[] = {
        {"800012345", false, "未安装手Q"},
        {"800012345", true, nullptr},
        {"8000abc", true, "发送参数错误"},
        {"", true, "发送参数错误"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // Each case gets a new recording launcher, so its opened URLs start empty and the scheme
        // setting from the last case is gone.
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        // Whether the "mqq" scheme is handled stands for whether the QQ client is installed.
        Launcher::shared().setSchemeHandled("mqq", c.qqInstalled);
        delegate->chatWithCustomerService(QString::fromUtf8(c.number));
        if (c.alert) {
            ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
            EXPECT_EQ(showingModalText(), QStringLiteral("Error\n") + QString::fromUtf8(c.alert));
            EXPECT_EQ(showingModalButtons(), QStringList({"取消"}));
            EXPECT_TRUE(tapModalButton(0));
            QTest::qWait(30);
        } else {
            ASSERT_TRUE(waitUntil([] { return !Launcher::shared().openedUrls().isEmpty(); }));
            QTest::qWait(30); // an alert would come with the chat opened
            EXPECT_FALSE(showingModal());
            ASSERT_EQ(Launcher::shared().openedUrls().size(), 1);
            // A valid number opens one address that carries it as uin; digits mixed with letters,
            // or an empty number, give the parameter error instead.
            EXPECT_TRUE(Launcher::shared().openedUrls().first().toString().contains("uin=800012345"));
        }
    }

    // Every answer the QQ client can give.
    struct Result
    {
        int code;
        const char *message;
    };
    // Codes -1 and 1 to 6 each have an error message, with 3, 4 and 5 sharing one; 0 and the
    // unknown code 7 show nothing.
    const Result results[] = {{-1, "发送失败"},    {1, "未安装手Q"},    {2, "API接口不支持"},
                              {3, "发送参数错误"}, {4, "发送参数错误"}, {5, "发送参数错误"},
                              {6, "App未注册"},    {0, nullptr},        {7, nullptr}};
    for (const Result &r : results) {
        // The result handler is called directly, the same way it would be with the client's
        // answer.
        delegate->handleSendResult(r.code);
        if (r.message)
            EXPECT_TRUE(waitUntil([] { return showingModal() != nullptr; })) << r.code;
        else
            QTest::qWait(20);
        EXPECT_EQ(showingModal() != nullptr, r.message != nullptr) << r.code;
        if (showingModal()) {
            EXPECT_EQ(showingModalText(), QStringLiteral("Error\n") + QString::fromUtf8(r.message));
            tapModalButton(0);
            QTest::qWait(20);
        }
    }
}

// The settings file names the installed applications the way the README shows, with or without
// quotes around the list.
TEST_F(AppShellTest, TheSettingsFileNamesTheInstalledApplications)
{
    // The settings path is saved and restored at the end so later tests read the same file as
    // before.
    const QString previous = SettingsFile::instance().path();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *line : {"handledSchemes=taobao,mqq,weixin", "handledSchemes=\"taobao,mqq,weixin\""}) {
        SCOPED_TRACE(line);
        // Each variant of the line gets its own file, named from its hash.
        const QString path = dir.filePath(QStringLiteral("settings-%1.ini").arg(qHash(QByteArray(line))));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[launcher]\n") + line + '\n');
        file.close();
        SettingsFile::instance().setPath(path);
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        // After launch, the new launcher answers canOpenURL with true for exactly the three
        // schemes in the file and with false for others.
        launch();
        for (const char *address : {"taobao://", "mqq://", "weixin://"})
            EXPECT_TRUE(Launcher::shared().canOpenURL(QString::fromLatin1(address))) << address;
        EXPECT_FALSE(Launcher::shared().canOpenURL(QStringLiteral("other://")));
        // The delegate is dropped so the next variant's launch starts a new one.
        delegate.reset();
    }
    SettingsFile::instance().setPath(previous);
}

TEST_F(AppShellTest, IncomingAddressesGoToTheSharePackage)
{
    launch();
    const Config &config = Config::instance();
    EXPECT_TRUE(delegate->handleOpenURL(QUrl(config.value(Config::WeChatShareAppId) + "://oauth?code=1")));
    EXPECT_TRUE(delegate->openURL(QUrl("tencent" + config.value(Config::QQAppId) + "://qzapp"), "com.tencent.mqq", {}));
    EXPECT_FALSE(delegate->handleOpenURL(QUrl("http://example.com/")));
    // All three addresses, including the declined http one, are handed to the share service, once
    // each.
    EXPECT_EQ(PlatformRecorder::shared().callNames("ShareService").count("ShareService.handleOpenURL"), 3);
}

TEST_F(AppShellTest, TheMainInterfaceHasFourTabsAndTheMessageBadge)
{
    launch();
    delegate->setMessageBadge(5); // no main interface yet: nothing to do
    delegate->setCurrentMainViewDisplay();
    ASSERT_TRUE(mainInterfaceShows());
    QVTabBarController *tabs = delegate->tabBarController();
    ASSERT_EQ(tabs->viewControllers().size(), 4);
    QStringList titles;
    for (const QVariantMap &item : tabs->tabItemsInfo())
        titles.append(item.value(kTabItemInfoTitleKey).toString());
    // The third title ends with a space, and it is part of the expected text.
    EXPECT_EQ(titles, QStringList({"主页", "任务进展", "收支明细 ", "我"}));
    EXPECT_EQ(tabs->tabBarHeight(), 50u);
    EXPECT_TRUE(UserInfo::shareInstance()->isMessageEngineActive());
    // Once the main interface shows, a request for the task list reaches the stub service.
    EXPECT_TRUE(waitUntil([&] { return !sharedStub().requests("/task/task_manage").isEmpty(); }));

    // Index 3 is the fourth tab, "我", which carries the message badge.
    BadgeView *badge = tabs->tabBar()->getCurrentBadgeViewWithIndex(3);
    ASSERT_TRUE(badge);
    delegate->setMessageBadge(5);
    EXPECT_FALSE(badge->isHidden());
    delegate->setMessageBadge(0);
    EXPECT_TRUE(badge->isHidden());
    // setBadgeValue takes the value first and the tab index second, here showing a badge on tab 1.
    delegate->setBadgeValue(120, 1);
    EXPECT_FALSE(tabs->tabBar()->getCurrentBadgeViewWithIndex(1)->isHidden());
    QTest::qWait(100);
    // The pause gives the window time to paint before it is saved as "main_interface".
    saveGallery(delegate->window(), "main_interface");

    ViewController *first = root();
    // Showing the main interface again builds a new tab controller and makes it the root.
    delegate->setCurrentMainViewDisplay();
    EXPECT_NE(root(), first) << "built anew each time";
    EXPECT_EQ(delegate->tabBarController(), root());
}

} // namespace
