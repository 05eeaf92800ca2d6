/*
 * Tests the platform layer's small services. Dispatch helpers move work between the main thread, a
 * global worker queue and timers. On Linux, helpers set thread priority and time-slice length. A
 * notification center delivers by name to observers owned by QObjects. UserDefaults and Config
 * layer command-line overrides over the settings file over built-in defaults. These are
 * process-wide singletons, so tests that change overrides, the settings path or logging filter
 * rules restore them before returning.
 */
#include "platform/config.h"
#include "platform/dispatch.h"
#include "platform/logrules.h"
#include "platform/notificationcenter.h"
#include "platform/settingsfile.h"
#include "platform/userdefaults.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

namespace {

TEST(Dispatch, MainRunsOnTheMainThreadFromAnyThread)
{
    // Atomic because a global-queue thread writes these while the main thread polls them in
    // waitUntil.
    std::atomic<bool> ran = false;
    std::atomic<bool> onMain = false;
    // The outer block runs on a worker thread; the nested dispatchMain must hop back to the main
    // thread, whose event loop waitUntil keeps turning.
    dispatchGlobal([&] {
        EXPECT_FALSE(isMainThread());
        dispatchMain([&] {
            onMain = isMainThread();
            ran = true;
        });
    });
    ASSERT_TRUE(waitUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, AfterWaitsAndSkipsAGoneContext)
{
    QElapsedTimer timer;
    timer.start();
    bool ran = false;
    // Delays are in seconds: 0.2 s is checked as at least 180 ms, allowing for timer slack.
    dispatchAfter(0.2, [&] { ran = true; });
    auto *context = new QObject;
    bool contextRan = false;
    dispatchAfter(0.1, context, [&] { contextRan = true; });
    // The context dies before its 0.1 s timer fires, so that callback must be dropped; waiting for
    // the later 0.2 s callback proves enough time has passed.
    delete context;
    ASSERT_TRUE(waitUntil([&] { return ran; }));
    EXPECT_GE(timer.elapsed(), 180);
    EXPECT_FALSE(contextRan);
}

#ifdef Q_OS_LINUX
// The nice value of the calling thread (Linux schedules threads).
int niceOfThisThread()
{
    return getpriority(PRIO_PROCESS, 0);
}

// A thread of the client's own lowered to the global queue's priority runs where the global
// queue's threads run, below the main thread; one already lower is never raised to it.
TEST(Dispatch, AThreadLowersToTheGlobalQueueAndNeverRises)
{
    const int mainNice = niceOfThisThread();
    // -100 lies outside the nice range of -20 to 19, so it can mark a value not yet read.
    constexpr int unknown = -100;
    std::atomic<int> global = unknown;
    dispatchGlobal([&] { global = niceOfThisThread(); });
    ASSERT_TRUE(waitUntil([&] { return global != unknown; }));
    // A higher nice value means lower priority; if the global queue is not below the main thread,
    // lowering cannot be observed.
    if (global <= mainNice)
        GTEST_SKIP() << "the tests already run as low as the global queue";

    struct Case
    {
        const char *name;
        int startsAt; // the thread's nice value before it is lowered; unknown: the main thread's
        int expected; // unknown: the global queue's
    };
    // Example with main at 0 and the global queue at 10: the three cases expect 10, 10 and 13, the
    // last because an already lower thread is left alone.
    const Case cases[] = {
        {"from the main thread's priority", unknown, unknown},
        {"from the global queue's", global, unknown},
        {"from below the global queue", global + 3, global + 3},
    };
    for (const Case &c : cases) {
        int lowered = unknown;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            if (c.startsAt != unknown)
                setpriority(PRIO_PROCESS, 0, c.startsAt);
            lowerToGlobalQueuePriority();
            lowered = niceOfThisThread();
        }));
        thread->start();
        thread->wait();
        EXPECT_EQ(lowered, c.expected == unknown ? int(global) : c.expected) << c.name;
    }
}

// A thread that only passes requests on takes short turns, and so does a thread it starts; a
// thread lowered to the global queue's priority takes the usual ones again, wherever it started.
TEST(Dispatch, ShortTurnsPassToStartedThreadsUntilOneLowers)
{
    // -1 marks a turn length not yet read; a negative usual value also means the kernel gave none.
    qint64 usual = -1, shortened = -1, inherited = -1, lowered = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        usual = turnOfThread();
        takeShortTurns();
        shortened = turnOfThread();
        // Started from the shortened thread, so it must inherit the short turn until it lowers
        // itself.
        std::unique_ptr<QThread> started(QThread::create([&] {
            inherited = turnOfThread();
            lowerToGlobalQueuePriority();
            lowered = turnOfThread();
        }));
        started->start();
        started->wait();
    }));
    thread->start();
    thread->wait();
    // If no turn length is reported, or takeShortTurns changed nothing, the feature is unavailable
    // and the test skips.
    if (usual < 0 || shortened == usual)
        GTEST_SKIP() << "this kernel gives no thread a turn of its own choosing";
    EXPECT_LT(shortened, usual);
    EXPECT_EQ(inherited, shortened);
    EXPECT_EQ(lowered, usual);
}
#endif

TEST(NotificationCenterTest, DeliversByNameWithObjectAndUserInfo)
{
    QObject owner;
    QObject sender;
    QList<Notification> seen;
    auto &center = NotificationCenter::defaultCenter();
    // Registered by owner and name; the following post of "B" must not reach it.
    center.addObserver(&owner, "A", [&](const Notification &n) { seen.append(n); });
    center.postNotificationName("B");
    center.postNotificationName("A", &sender, {{"k", 1}});
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.first().object.data(), &sender);
    EXPECT_EQ(seen.first().userInfo.value("k").toInt(), 1);
    // Removal by owner and name stops delivery; seen stays at one entry.
    center.removeObserver(&owner, "A");
    center.postNotificationName("A");
    EXPECT_EQ(seen.size(), 1);
}

TEST(NotificationCenterTest, ObserversGoAwayWithTheirOwner)
{
    auto &center = NotificationCenter::defaultCenter();
    int calls = 0;
    {
        QObject owner;
        // The owner is destroyed at the end of this block; the center must drop the observer
        // itself, so the count falls to 0 and the post calls nothing.
        center.addObserver(&owner, "Gone", [&](const Notification &) { ++calls; });
        EXPECT_EQ(center.observerCount("Gone"), 1);
    }
    center.postNotificationName("Gone");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(center.observerCount("Gone"), 0);
}

TEST(NotificationCenterTest, ObserverRemovingAnotherDuringDeliveryIsSafe)
{
    auto &center = NotificationCenter::defaultCenter();
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    int secondCalls = 0;
    // This observer destroys the second observer's owner during delivery; secondCalls staying 0
    // shows an observer whose owner died mid-delivery is skipped.
    center.addObserver(first.get(), "X", [&](const Notification &) { second.reset(); });
    center.addObserver(second.get(), "X", [&](const Notification &) { ++secondCalls; });
    center.postNotificationName("X");
    EXPECT_EQ(secondCalls, 0);
    // Removes the first observer from the shared default center by owner alone.
    center.removeObserver(first.get());
}

TEST(NotificationCenterTest, PostFromAnotherThreadIsDeliveredOnTheMainThread)
{
    QObject owner;
    std::atomic<bool> delivered = false;
    bool onMain = false;
    NotificationCenter::defaultCenter().addObserver(&owner, "Threaded", [&](const Notification &) {
        onMain = isMainThread();
        delivered = true;
    });
    // Posted from a global-queue thread; the assertions below require the observer to run on the
    // main thread.
    dispatchGlobal([] { NotificationCenter::defaultCenter().postNotificationName("Threaded"); });
    ASSERT_TRUE(waitUntil([&] { return delivered.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(UserDefaultsTest, ValuesReachTheSettingsFile)
{
    auto &defaults = UserDefaults::standard();
    // Argument order is value first, then key.
    defaults.setObject(QStringLiteral("13800138000"), "account");
    defaults.setBool(true, "MVClientWethearCanAutoLogin");
    ASSERT_TRUE(defaults.synchronize());

    // Reads the file through a separate QSettings to prove synchronize wrote to disk.
    QSettings file(SettingsFile::instance().path(), QSettings::IniFormat);
    EXPECT_EQ(file.value("account").toString(), "13800138000");
    EXPECT_TRUE(file.value("MVClientWethearCanAutoLogin").toBool());

    defaults.removeObjectForKey("account");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_TRUE(defaults.stringForKey("account").isEmpty());
    // A fresh QSettings rereads the file rather than relying on the first one's cached view.
    QSettings reread(SettingsFile::instance().path(), QSettings::IniFormat);
    EXPECT_FALSE(reread.contains("account"));
}

TEST(UserDefaultsTest, RegisteredValuesLiveInMemoryOnly)
{
    auto &defaults = UserDefaults::standard();
    // Registered values are held in memory only and never written to the file.
    defaults.registerDefaults({{"RegisteredOnly", "memory"}, {"RegisteredAndStored", "memory"}});
    defaults.setObject(QStringLiteral("file"), "RegisteredAndStored");
    ASSERT_TRUE(defaults.synchronize());

    EXPECT_EQ(defaults.stringForKey("RegisteredOnly"), "memory");
    EXPECT_EQ(defaults.stringForKey("RegisteredAndStored"), "file"); // a stored value wins
    QSettings file(SettingsFile::instance().path(), QSettings::IniFormat);
    EXPECT_FALSE(file.contains("RegisteredOnly"));

    defaults.registerDefaults({{"RegisteredOnly", "again"}}); // a later registration replaces it
    EXPECT_EQ(defaults.stringForKey("RegisteredOnly"), "again");
    defaults.removeObjectForKey("RegisteredAndStored");
    // Removing the stored value exposes the registered one again.
    EXPECT_EQ(defaults.stringForKey("RegisteredAndStored"), "memory");
}

TEST(ConfigTest, OverrideBeatsFileBeatsDefault)
{
    auto &config = Config::instance();
    const QString key = QLatin1String(Config::ApiBase);
    // With no file entry and no override, value falls back to defaultValue.
    EXPECT_EQ(config.value(key), config.defaultValue(key));
    SettingsFile::instance().setValue(key, "http://from-file/");
    EXPECT_EQ(config.apiBase(), "http://from-file/");
    config.setOverride(key, "http://override/");
    EXPECT_EQ(config.apiBase(), "http://override/");
    config.clearOverrides();
    SettingsFile::instance().remove(key);
    EXPECT_EQ(config.apiBase(), config.defaultValue(key));
}

TEST(ConfigTest, CommandLine)
{
    auto &config = Config::instance();
    QString error;
    // Each option takes its value from the next argument; the screen size is written as WxH.
    ASSERT_TRUE(config.applyArguments({"twk-client", "--api-base", "http://127.0.0.1:9/", "--web-host",
                                       "http://127.0.0.1:8/", "--sign-key", "K", "--screen", "320x568"},
                                      &error))
        << error.toStdString();
    EXPECT_EQ(config.apiBase(), "http://127.0.0.1:9/");
    EXPECT_EQ(config.webHost(), "http://127.0.0.1:8/");
    EXPECT_EQ(config.signKey(), "K");
    EXPECT_EQ(config.screenSize(), QSize(320, 568));
    config.clearOverrides();
    // After clearOverrides the screen returns to its default of 375 x 667.
    EXPECT_EQ(config.screenSize(), QSize(375, 667));

    // A malformed size and an unknown option both fail, and neither changes the screen size.
    EXPECT_FALSE(config.applyArguments({"twk-client", "--screen", "big"}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(config.applyArguments({"twk-client", "--unknown"}, &error));
    EXPECT_EQ(config.screenSize(), QSize(375, 667));
}

// An address option must be an http or https address: anything else stops the start with a
// message that names the option, and nothing of the command line is applied.
TEST(ConfigTest, AnAddressOptionThatIsNotAWebAddressIsRefused)
{
    auto &config = Config::instance();
    // The values lack a scheme, use another scheme, lack a host, or are a bare host; each also
    // rejects the --screen before it.
    for (const char *option : {"--api-base", "--web-host"}) {
        for (const char *value : {"127.0.0.1:8080", "ftp://host/", "file:///tmp/x", "http://", "api.example"}) {
            SCOPED_TRACE(std::string(option) + " " + value);
            QString error;
            EXPECT_FALSE(config.applyArguments({"twk-client", "--screen", "320x568", option, value}, &error));
            EXPECT_TRUE(error.contains(QLatin1String(option))) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String("http"))) << error.toStdString();
            EXPECT_EQ(config.screenSize(), QSize(375, 667));
            EXPECT_EQ(config.apiBase(), config.defaultValue(QLatin1String(Config::ApiBase)));
        }
    }
    for (const char *value : {"http://127.0.0.1:8080", "https://host/api"}) {
        // The error pointer may be omitted.
        EXPECT_TRUE(config.applyArguments({"twk-client", "--api-base", value, "--web-host", value}));
        EXPECT_EQ(config.apiBase(), QLatin1String(value));
    }
    config.clearOverrides();
}

// The parser's own --help and --version: an answer to print, nothing applied. The help lists
// every option with what holds without it, and never the signature key.
TEST(ConfigTest, HelpListsEveryOptionWithItsDefaultAndVersionAnswers)
{
    auto &config = Config::instance();
    QString answer;
    // The third pointer receives the help or version text; the call still returns true, yet the
    // earlier --screen is not applied.
    ASSERT_TRUE(config.applyArguments({"twk-client", "--screen", "320x568", "--help"}, nullptr, &answer));
    EXPECT_EQ(config.screenSize(), QSize(375, 667));
    for (const char *option : {"--help", "--version", "--api-base <URL>", "--web-host <URL>", "--sign-key <KEY>",
                               "--screen <WxH>", "--settings <FILE>", "--probe-host <HOST[:PORT]>", "--verbose"})
        EXPECT_TRUE(answer.contains(QLatin1String(option))) << option << "\n" << answer.toStdString();
    for (const char *key : {Config::ApiBase, Config::WebHost, Config::ScreenSize, Config::ProbeHost})
        EXPECT_TRUE(answer.contains(config.defaultValue(QLatin1String(key)))) << key;
    // The signature key's default value must never appear in the help text.
    EXPECT_FALSE(answer.contains(config.defaultValue(QLatin1String(Config::SignKey))));

    for (const char *option : {"--version", "-v"}) {
        answer.clear();
        ASSERT_TRUE(config.applyArguments({"twk-client", option}, nullptr, &answer));
        // The version answer is the application name, a space, the version and a newline.
        EXPECT_EQ(answer, QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() + "\n");
    }
    answer.clear();
    ASSERT_TRUE(config.applyArguments({"twk-client", "--screen", "320x568"}, nullptr, &answer));
    // Without --help or --version, the answer stays empty.
    EXPECT_TRUE(answer.isEmpty());
    config.clearOverrides();
}

// Quiet by default: the application's debug output (the platform layers' recordings, the scroll
// traces) is off and its warnings on; --verbose switches the debug output on.
TEST(ConfigTest, LogRulesFollowVerbose)
{
    struct Case
    {
        const char *name;
        QStringList arguments;
        bool debug;
    };
    const Case cases[] = {
        {"no option", {"twk-client"}, false},
        {"verbose", {"twk-client", "--verbose"}, true},
        {"verbose and another option", {"twk-client", "--screen", "320x568", "--verbose"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config::instance().applyArguments(c.arguments));
        EXPECT_EQ(Config::instance().verbose(), c.debug);
        // Installs filter rules from the verbose flag; they are reset to empty after the loop.
        applyLogRules(Config::instance().verbose());
        for (const char *name : {"twk.platform", "twk.scroll", "twk.service"}) {
            const QLoggingCategory category(name);
            EXPECT_EQ(category.isDebugEnabled(), c.debug) << name;
            EXPECT_TRUE(category.isWarningEnabled()) << name;
        }
    }
    QLoggingCategory::setFilterRules({});
    Config::instance().clearOverrides();
}

// A settings file as a person writes it: the INI reader turns unquoted commas into a list, which
// must read the same as the quoted text.
TEST(ConfigTest, CommasInTheSettingsFileReadTheSameQuotedOrNot)
{
    auto &config = Config::instance();
    const QString previous = SettingsFile::instance().path();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto useFile = [&](const QByteArray &text) {
        // Naming each file by its text's hash gives every case a file of its own.
        const QString path = dir.filePath(QStringLiteral("settings-%1.ini").arg(qHash(text)));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ASSERT_TRUE(config.applyArguments({"twk-client", "--settings", path}));
    };

    struct ListCase
    {
        const char *line;
        QStringList schemes;
    };
    // Quoted or not, a list reads the same; spaces around items are trimmed, empty items dropped,
    // and an empty value gives an empty list.
    const ListCase lists[] = {
        {"handledSchemes=taobao,mqq,weixin", {"taobao", "mqq", "weixin"}},
        {"handledSchemes=\"taobao,mqq,weixin\"", {"taobao", "mqq", "weixin"}},
        {"handledSchemes=taobao, mqq ,weixin", {"taobao", "mqq", "weixin"}},
        {"handledSchemes=taobao", {"taobao"}},
        {"handledSchemes=taobao,,mqq,", {"taobao", "mqq"}},
        {"handledSchemes=", {}},
    };
    for (const ListCase &c : lists) {
        SCOPED_TRACE(c.line);
        useFile(QByteArray("[launcher]\n") + c.line + '\n');
        EXPECT_EQ(config.valueList(QLatin1String(Config::HandledSchemes)), c.schemes);
    }

    // Every key: a value with commas, written without quotes, reads as the text that was written.
    for (const QString &key : config.keys()) {
        SCOPED_TRACE(key.toStdString());
        const QStringList parts = key.split(QLatin1Char('/'));
        ASSERT_EQ(parts.size(), 2);
        useFile(QStringLiteral("[%1]\n%2=a1,b2,c3\n").arg(parts.at(0), parts.at(1)).toUtf8());
        // value must join an unquoted comma list back into the written text; a quoted value reads
        // without its quotes.
        EXPECT_EQ(config.value(key), "a1,b2,c3");
        useFile(QStringLiteral("[%1]\n%2=\"a1,b2\"\n").arg(parts.at(0), parts.at(1)).toUtf8());
        EXPECT_EQ(config.value(key), "a1,b2");
    }
    config.clearOverrides();
    // Points the shared settings file back at the path that was in use before the test.
    SettingsFile::instance().setPath(previous);
}

TEST(ConfigTest, SecretsAreMarked)
{
    // SignKey and RequestCipherKey are marked secret; ApiBase is not.
    EXPECT_TRUE(Config::instance().isSecret(QLatin1String(Config::SignKey)));
    EXPECT_TRUE(Config::instance().isSecret(QLatin1String(Config::RequestCipherKey)));
    EXPECT_FALSE(Config::instance().isSecret(QLatin1String(Config::ApiBase)));
}

} // namespace
