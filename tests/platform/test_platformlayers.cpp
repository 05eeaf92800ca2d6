/*
 * Exercises the platform layers through their shared instances, where each layer call is written
 * to PlatformRecorder and read back by name, order and arguments. The fixture empties the recorder
 * and installs a fresh RecordingLauncher before each test, and removes it afterwards, so handled
 * schemes and opened addresses never carry from one test to the next. Tests declared with plain
 * TEST set up their own launcher, clock, notifications, lifecycle watcher or host probe and
 * restore what they replaced. Anything that finishes asynchronously, such as worker threads, the
 * desktop opener, timers and the host probe, is awaited with waitUntil.
 */
#include "platform/applicationlifecycle.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/dispatch.h"
#include "platform/hostavailability.h"
#include "platform/launcher.h"
#include "platform/localnotifications.h"
#include "platform/platformrecorder.h"
#include "platform/pushserviceclient.h"
#include "platform/qqsdk.h"
#include "platform/shareservice.h"
#include "platform/usageanalyticsclient.h"
#include "platform/wechatsdk.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>

#include <atomic>

namespace {

// Fixture for tests that use the shared recorder and the shared launcher; every check of recorded
// calls assumes the recorder held nothing before the test body ran.
class PlatformLayers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformRecorder::shared().clear();
        // A new RecordingLauncher per test drops the schemes marked handled and the URLs opened by
        // the previous test, which the count checks below depend on.
        Launcher::setShared(std::make_unique<RecordingLauncher>());
    }
    // Setting null leaves no recording launcher installed for the plain TEST cases that build
    // their own Launcher.
    void TearDown() override { Launcher::setShared(nullptr); }
};

TEST_F(PlatformLayers, TheRecorderOrdersCallsAcrossLayersAndFromWorkerThreads)
{
    // The three flags form one bitmask; the recorder stores them as a list of names in the order
    // badge, sound, alert, which is what the first call's check reads back.
    PushServiceClient::shared().requestNotificationPermission(UserNotificationTypeBadge | UserNotificationTypeSound
                                                              | UserNotificationTypeAlert);
    PushServiceClient::shared().startPushService({{"remote", QVariantMap{{"url", "http://x/"}}}});
    std::atomic<bool> done = false;
    // The analytics call runs on a worker thread; waiting on the atomic flag before
    // clearServerBadge makes the expected order deterministic, with logEvent recorded third.
    dispatchGlobal([&] {
        UsageAnalyticsClient::shared().logEvent("login", {{"Channel", "tarnwick"}, {"userid", "42"}});
        done = true;
    });
    // ASSERT ends the test if the worker never finishes, rather than comparing a call list that
    // may still lack the third entry.
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    PushServiceClient::shared().clearServerBadge();

    EXPECT_EQ(PlatformRecorder::shared().callNames(),
              QStringList({"PushServiceClient.requestNotificationPermission", "PushServiceClient.startPushService",
                           "UsageAnalyticsClient.logEvent", "PushServiceClient.clearServerBadge"}));
    const auto calls = PlatformRecorder::shared().calls();
    EXPECT_EQ(calls[0].arguments.value("types").toStringList(), QStringList({"badge", "sound", "alert"}));
    EXPECT_EQ(calls[2].arguments.value("attributes").toMap().value("userid").toString(), "42");
    // Sequence numbers must rise strictly across all four calls, including the one recorded from
    // the worker thread.
    for (int i = 1; i < calls.size(); ++i)
        EXPECT_LT(calls[i - 1].sequence, calls[i].sequence);
}

TEST_F(PlatformLayers, KeysReachTheLayersButTheLogShowsThemMasked)
{
    const Config &config = Config::instance();
    const QString analyticsKey = config.value(Config::AnalyticsAppKey);
    const QString shareKey = config.value(Config::ShareAppKey);
    const QString qqKey = config.value(Config::QQAppKey);
    const QString weChatSecret = config.value(Config::WeChatAppSecret);
    // Each of these four keys is flagged secret by Config, and the log masking checked below
    // applies to those values.
    for (const char *key : {Config::AnalyticsAppKey, Config::ShareAppKey, Config::QQAppKey, Config::WeChatAppSecret})
        EXPECT_TRUE(config.isSecret(key)) << key;

    // The capture starts only after the keys were read, so its text holds the layer calls below.
    LogCapture log;
    UsageAnalyticsClient::shared().startReporting(analyticsKey, UsageAnalyticsClient::ReportPolicy::SendAtInterval,
                                                  "tarnwick");
    ShareService::shared().registerApp(shareKey);
    ShareService::shared().connectQZone(config.value(Config::QQAppId), qqKey, QQSdk::shared());
    ShareService::shared().connectWeChat(config.value(Config::WeChatShareAppId), weChatSecret, WeChatSdk::shared());
    // A secret that travels under an innocent name is masked too.
    UsageAnalyticsClient::shared().logEvent("x", {{"note", qqKey}});

    const QString text = log.text();
    // No secret value may appear verbatim anywhere in the log; on failure the whole captured text
    // is printed to show what leaked.
    for (const QString &secret : {analyticsKey, shareKey, qqKey, weChatSecret})
        EXPECT_FALSE(text.contains(secret)) << qPrintable(text);
    // Masked values show as "***", while the channel name passes through unmasked.
    EXPECT_TRUE(text.contains("***"));
    EXPECT_TRUE(text.contains("tarnwick"));
    EXPECT_TRUE(text.contains(config.value(Config::QQAppId))); // ids are not secret

    // The recorder keeps the values for the tests.
    const auto start = PlatformRecorder::shared().calls("UsageAnalyticsClient").first();
    // Unlike the log, the recorder holds the raw key exactly as passed to startReporting.
    EXPECT_EQ(start.arguments.value("appKey").toString(), analyticsKey);
}

TEST_F(PlatformLayers, LauncherOpensWebAddressesAndOnlyTheSchemesItHasAHandlerFor)
{
    Launcher &launcher = Launcher::shared();
    // Only this custom scheme is marked handled; http and https open without any handler.
    launcher.setSchemeHandled("taobao", true);
    struct Case
    {
        const char *url;
        bool opens;
    };
    // Scheme matching ignores case for web and handled schemes alike; a web address with no host,
    // an unhandled scheme, file and javascript addresses and the empty URL are refused.
    const Case cases[] = {
        {"http://item.example/1", true},
        {"HTTPS://item.example/1", true},
        {"http:///no-host", false},
        {"taobao://item.taobao.com/item.htm?id=1", true},
        {"TAOBAO://s.taobao.com/?q=x", true},
        {"weixin://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case &c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(launcher.canOpenURL(url), c.opens) << c.url;
        // canOpenURL and openURL must agree on every case.
        EXPECT_EQ(launcher.openURL(url), c.opens) << c.url;
    }
    // Four of the nine cases open, so openedUrls holds exactly those four.
    EXPECT_EQ(launcher.openedUrls().size(), 4);
    // Unmarking the scheme makes canOpenURL refuse it again.
    launcher.setSchemeHandled("taobao", false);
    EXPECT_FALSE(launcher.canOpenURL(QUrl("taobao://item.taobao.com/")));
    // The five refused openURL calls leave one "Launcher.refused" entry each; none of the
    // canOpenURL calls, including the one just above, adds an entry.
    EXPECT_EQ(PlatformRecorder::shared().callNames("Launcher").count("Launcher.refused"), 5);
}

// An address travels as the text it is: nothing after the scheme is read as a host.
TEST_F(PlatformLayers, LauncherKeepsAnAddressAsItsText)
{
    Launcher &launcher = Launcher::shared();
    launcher.setSchemeHandled("taobao", true);
    struct Case
    {
        const char *address;
        bool opens;
    };
    const Case cases[] = {
        {"taobao://520013145", true},
        {"taobao://12.5", true},
        {"taobao://item.taobao.com:80x/item.htm?id=7", true},
        {"Taobao://0x1F/?q=a%20", true},
        {"taobao://", true},
        {"taobao://a b", false},  // unescaped blank
        {"taobao://宝", false},   // unescaped non-ASCII
        {"taobao://a\nb", false}, // a control character
        {"1taobao://a", false},   // no scheme
        {"://a", false},
        {"http://520013145/x", true}, // a web address keeps its text too
        {"http://", false},
    };
    for (const Case &c : cases) {
        const QString address = QString::fromUtf8(c.address);
        // Clearing per case ties the single recorded Launcher call to this address.
        PlatformRecorder::shared().clear();
        EXPECT_EQ(launcher.canOpenURL(address), c.opens) << c.address;
        EXPECT_EQ(launcher.openURL(address), c.opens) << c.address;
        const QList<PlatformCall> calls = PlatformRecorder::shared().calls("Launcher");
        // Exactly one entry is expected, because canOpenURL records nothing and openURL records
        // either openURL or refused.
        ASSERT_EQ(calls.size(), 1) << c.address;
        EXPECT_EQ(calls.first().operation, c.opens ? "openURL" : "refused") << c.address;
        EXPECT_EQ(calls.first().arguments.value("url").toString(), address) << c.address;
        if (c.opens) {
            // openedAddresses holds the QString text, whereas the previous test counted QUrl
            // values in openedUrls.
            EXPECT_EQ(launcher.openedAddresses().last(), address) << c.address;
        }
    }
}

// The desktop's opener receives the address exactly as built (a stand-in "xdg-open" on the PATH
// writes down what it was given).
TEST(LauncherOnTheDesktop, HandsAnApplicationAddressOverAsItsText)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script writes its first argument with printf '%s', so no newline is added, then renames
    // given.part to given, so the test never reads a half-written file.
    opener.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/given.part\"\n"
                 "mv \"$(dirname \"$0\")/given.part\" \"$(dirname \"$0\")/given\"\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Prepending the temporary directory puts this script ahead of any other xdg-open on PATH; the
    // old value is put back at the end.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

    // A Launcher built directly, without the fixture's RecordingLauncher, so openURL hands the
    // address to the opener found on PATH.
    Launcher launcher;
    launcher.setSchemeHandled("taobao", true);
    for (const char *address : {"taobao://520013145", "taobao://12.5", "taobao://item.taobao.com:80x/item.htm?id=7"}) {
        // Removing the previous output makes the wait below react only to this address.
        QFile::remove(bin.filePath("given"));
        EXPECT_TRUE(launcher.openURL(QString::fromLatin1(address))) << address;
        // The opener runs as a separate process, so the wait allows up to 20000 ms.
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(bin.filePath("given")); }, 20000)) << address;
        QFile given(bin.filePath("given"));
        ASSERT_TRUE(given.open(QIODevice::ReadOnly));
        // The bytes compare exactly, because printf added no trailing newline.
        EXPECT_EQ(given.readAll(), QByteArray(address));
    }
    qputenv("PATH", path);
}

TEST_F(PlatformLayers, QQChatResultsFollowRegistrationNumberAndClient)
{
    QQSdk &qq = QQSdk::shared();
    const auto send = [&](const QString &number) {
        return qq.sendRequest(QQSendMessageRequest{QQChatMessage{number}});
    };

    // With an empty app id the SDK is unregistered and refuses before it looks at the number.
    qq.registerApp(QString());
    EXPECT_EQ(send("12345"), QQSdk::AppNotRegistered);

    qq.registerApp(Config::instance().value(Config::QQAppId));
    struct Case
    {
        const char *number;
        bool clientInstalled;
        QQSdk::SendResult result;
    };
    // An empty number is null content; letters, an embedded query parameter and full-width digits
    // are invalid content; a valid number with the mqq scheme unhandled gives QQNotInstalled; only
    // the last case sends.
    const Case cases[] = {
        {"", true, QQSdk::MessageContentNull},
        {"12a45", true, QQSdk::MessageContentInvalid},
        {"123&uin=999", true, QQSdk::MessageContentInvalid},
        {"１２３", true, QQSdk::MessageContentInvalid}, // full-width digits are not a QQ number
        {"800012345", false, QQSdk::QQNotInstalled},
        {"800012345", true, QQSdk::Sent},
    };
    for (const Case &c : cases) {
        // The client counts as installed exactly when the launcher handles the mqq scheme.
        Launcher::shared().setSchemeHandled("mqq", c.clientInstalled);
        EXPECT_EQ(send(QString::fromUtf8(c.number)), c.result) << c.number;
    }
    // Only the Sent case reaches the launcher, so exactly one URL was opened, and it carries the
    // number as its uin query value.
    ASSERT_EQ(Launcher::shared().openedUrls().size(), 1);
    const QUrl opened = Launcher::shared().openedUrls().first();
    EXPECT_EQ(opened.scheme(), "mqq");
    EXPECT_TRUE(opened.query().contains("uin=800012345"));
}

TEST_F(PlatformLayers, ShareServiceAnswersAddressesOfItsConnectedClientsOnly)
{
    ShareService &share = ShareService::shared();
    // Connecting QQ also registers the app id with QQSdk, which is checked next.
    share.connectQQ("1104829357", QQSdk::shared());
    share.connectWeChat("wxff91f7c733d8ff01", "secret", WeChatSdk::shared());
    EXPECT_TRUE(QQSdk::shared().isRegistered());
    // Only addresses whose scheme is built from a connected client's id are claimed; an
    // unconnected id and a plain web address are not.
    EXPECT_TRUE(share.handleOpenURL(QUrl("tencent1104829357://qzapp/mqzone/0?generalpastboard=1"), nullptr));
    // This overload also takes the identifier of the application that sent the address.
    EXPECT_TRUE(share.handleOpenURL(QUrl("wxff91f7c733d8ff01://platformId=wechat"), "com.tencent.xin", {}, nullptr));
    EXPECT_FALSE(share.handleOpenURL(QUrl("tencent999://x"), nullptr));
    EXPECT_FALSE(share.handleOpenURL(QUrl("http://example.com/"), nullptr));
}

TEST_F(PlatformLayers, ShareMenuReportsBeginThenTheOutcome)
{
    ShareService &share = ShareService::shared();
    share.connectQZone("1104829357", "k", QQSdk::shared());
    share.connectQQ("1104829357", QQSdk::shared());
    share.connectWeChat("wxff91f7c733d8ff01", "secret", WeChatSdk::shared());

    struct Case
    {
        std::optional<SharePlatform> choice;
        const char *installedScheme;
        ShareResponseState state;
        int errorCode;
    };
    // With no scheme handled, each chosen platform fails with its own not-installed code; with the
    // weixin scheme handled, WeChatSession succeeds; no choice at all ends in Cancel with code 0.
    const Case cases[] = {
        {SharePlatform::QQ, nullptr, ShareResponseState::Fail, ShareService::QQNotInstalled},
        {SharePlatform::QZone, nullptr, ShareResponseState::Fail, ShareService::QZoneNotInstalled},
        {SharePlatform::WeChatTimeline, nullptr, ShareResponseState::Fail, ShareService::WeChatNotInstalled},
        {SharePlatform::WeChatSession, "weixin", ShareResponseState::Success, 0},
        {std::nullopt, "weixin", ShareResponseState::Cancel, 0},
    };
    for (const Case &c : cases) {
        // A new launcher per case keeps the scheme handled in one case from reaching the next.
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        if (c.installedScheme)
            Launcher::shared().setSchemeHandled(c.installedScheme, true);
        // The menu's pick for this case; nullopt means no platform is chosen.
        share.setNextMenuChoice(c.choice);
        SharePost post;
        post.title = "title";
        post.url = QUrl("http://web.example/web/initReg_ios?invite_id=7");
        post.mediaType = 2;
        QList<ShareResponseState> states;
        ShareError lastError;
        bool ended = false;
        // The callback can run several times; end marks the last report, which is what the wait
        // below watches.
        share.showShareMenu(
            post, [&](SharePlatform, ShareResponseState state, const QVariantMap &, const ShareError &error, bool end) {
                states.append(state);
                lastError = error;
                ended = end;
            });
        EXPECT_TRUE(states.isEmpty()) << "the result comes later, on the main queue";
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        EXPECT_EQ(states.last(), c.state);
        // A chosen platform reports Begin first, while a cancel reports Cancel as its only state.
        EXPECT_EQ(states.first(), c.state == ShareResponseState::Cancel ? c.state : ShareResponseState::Begin);
        EXPECT_EQ(lastError.code, c.errorCode);
    }
}

TEST(ClockTest, AManualClockMovesOnlyWhenTold)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(4102444800LL); // after 2038
    ManualClock clock(start);
    Clock::setCurrent(&clock);
    EXPECT_EQ(Clock::current().now(), start);
    // advance counts in seconds here: after advance(21601) the clock reads 21601 seconds past the
    // start.
    clock.advance(21601);
    EXPECT_EQ(start.secsTo(Clock::current().now()), 21601);
    // Passing null restores the system clock, which must then agree with currentDateTime within
    // one second.
    Clock::setCurrent(nullptr);
    EXPECT_LE(qAbs(Clock::current().now().secsTo(QDateTime::currentDateTime())), 1);
}

TEST(LocalNotificationsTest, FiresAtItsDateWithItsBadgeAndReachesTheApplication)
{
    // Recording notifications replace the shared instance for this test and are removed at its
    // end.
    LocalNotifications::setShared(std::make_unique<RecordingLocalNotifications>());
    LocalNotifications &notifications = LocalNotifications::shared();
    notifications.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(notifications.applicationIconBadgeNumber(), 3);

    QList<LocalNotification> received;
    QObject::connect(&notifications, &LocalNotifications::didReceiveLocalNotification,
                     [&](const LocalNotification &n) { received.append(n); });
    LocalNotification n;
    // The fire date is taken from Clock::current, 300 ms ahead; requiring at least 250 ms elapsed
    // leaves 50 ms of slack for timer granularity.
    n.fireDate = Clock::current().now().addMSecs(300);
    n.soundName = LocalNotification::defaultSoundName();
    n.alertBody = "<b>任务</b> reminder";
    n.userInfo = {{"name", "test"}};
    QElapsedTimer timer;
    timer.start();
    notifications.scheduleLocalNotification(n);
    EXPECT_EQ(notifications.scheduledLocalNotifications().size(), 1);
    // Scheduling never delivers synchronously; delivery waits for the fire date.
    EXPECT_TRUE(received.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    EXPECT_GE(timer.elapsed(), 250);
    EXPECT_EQ(received.first().alertBody, n.alertBody);
    EXPECT_EQ(received.first().userInfo.value("name").toString(), "test");
    // The notification set no badge number, and after delivery the badge reads 0 rather than the 3
    // set earlier, while the delivered notification has left the scheduled list.
    EXPECT_EQ(notifications.applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(notifications.scheduledLocalNotifications().isEmpty());
    LocalNotifications::setShared(nullptr);
}

TEST(ApplicationLifecycleTest, HiddenOrMinimisedWindowIsTheBackground)
{
    QWidget window;
    window.resize(100, 100);
    ApplicationLifecycle lifecycle;
    QStringList seen;
    QObject::connect(&lifecycle, &ApplicationLifecycle::willResignActive, [&] { seen << "resign"; });
    QObject::connect(&lifecycle, &ApplicationLifecycle::didEnterBackground, [&] { seen << "background"; });
    QObject::connect(&lifecycle, &ApplicationLifecycle::willEnterForeground, [&] { seen << "foreground"; });
    QObject::connect(&lifecycle, &ApplicationLifecycle::didBecomeActive, [&] { seen << "active"; });
    // Watching alone emits nothing; the state stays NotRunning until the window is first shown.
    lifecycle.watch(&window);
    EXPECT_EQ(lifecycle.state(), ApplicationLifecycle::State::NotRunning);

    window.show();
    // The first show from NotRunning emits only didBecomeActive, with no willEnterForeground.
    EXPECT_EQ(seen, QStringList({"active"}));
    window.showMinimized();
    EXPECT_EQ(lifecycle.state(), ApplicationLifecycle::State::Background);
    window.showNormal();
    window.hide();
    window.hide(); // twice: one change only
    window.show();
    // Minimising and hiding each produce resign then background, and each return produces
    // foreground then active.
    EXPECT_EQ(seen, QStringList({"active", "resign", "background", "foreground", "active", "resign", "background",
                                 "foreground", "active"}));
    EXPECT_EQ(lifecycle.state(), ApplicationLifecycle::State::Active);
}

TEST(HostAvailabilityTest, TheProbeFollowsTheApiHost)
{
    StubServer &stub = sharedStub();
    ASSERT_TRUE(stub.isRunning());
    // pointClientHere aims the API base at the stub; the probe targets that API host, not the name
    // given to the notifier.
    stub.pointClientHere();
    HostAvailabilityNotifier reachable(QStringLiteral("www.example.com"), HostAvailabilityNotifier::Source::ProbeOnly);
    QList<HostAvailabilityNotifier::Status> seen;
    QObject::connect(&reachable, &HostAvailabilityNotifier::reachabilityChanged,
                     [&](HostAvailabilityNotifier::Status s) { seen.append(s); });
    ASSERT_TRUE(reachable.startNotifier());
    EXPECT_TRUE(reachable.isProbing());
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QList({HostAvailabilityNotifier::Status::Reachable}));

    // A port nobody listens on.
    QTcpServer closed;
    // Listening and then closing yields a local port that nobody is listening on.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // The override moves the API base, and with it the probe of the notifier built next, to the
    // closed port.
    Config::instance().setOverride(Config::ApiBase, QStringLiteral("http://127.0.0.1:%1/").arg(port));
    HostAvailabilityNotifier unreachable(QStringLiteral("www.example.com"),
                                         HostAvailabilityNotifier::Source::ProbeOnly);
    unreachable.startNotifier();
    ASSERT_TRUE(waitUntil(
        [&] { return unreachable.currentReachabilityStatus() == HostAvailabilityNotifier::Status::NotReachable; }));
    // Pointing the client back at the stub replaces the override for the tests that follow.
    stub.pointClientHere();
}

TEST(HostAvailabilityTest, TheSystemBackendOrTheProbeGivesAnAnswer)
{
    sharedStub().pointClientHere();
    HostAvailabilityNotifier notifier(QStringLiteral("www.example.com"));
    ASSERT_TRUE(notifier.startNotifier());
    // When the notifier falls back to probing, the probe must reach the stub; an answer from the
    // system backend is not checked here.
    if (notifier.isProbing()) {
        EXPECT_TRUE(waitUntil(
            [&] { return notifier.currentReachabilityStatus() == HostAvailabilityNotifier::Status::Reachable; }));
    }
    // Either way, startNotifier is recorded under HostAvailability.
    EXPECT_TRUE(PlatformRecorder::shared().callNames("HostAvailability").contains("HostAvailability.startNotifier"));
}

} // namespace
