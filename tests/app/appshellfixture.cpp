/*
 * Fixture for tests of the application shell, built on StubServiceTest. SetUp installs an
 * in-memory credential store, a recording launcher, recording notifications and the test clock,
 * then clears the saved login defaults. TearDown drops the delegate first and then unsets those
 * shared objects. storeLogin seeds a saved login, launch creates the AppDelegate, and root,
 * topScreen and mainInterfaceShows read what it shows.
 */
#include "appshellfixture.h"

#include "app/account/loginrecord.h"
#include "app/account/userinfo.h"
#include "foundation/screenkit/statusoverlay.h"
#include "platform/launcher.h"
#include "platform/localnotifications.h"
#include "platform/platformrecorder.h"
#include "platform/userdefaults.h"
#include "support/testenvironment.h"

#include <QTest>

void AppShellTest::SetUp()
{
    StubServiceTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so this check stops the
    // rest of the setup.
    if (HasFatalFailure())
        return;
    // The fixture keeps the hash too, so storeLogin can add a password that the store reads on
    // load.
    keychain = std::make_shared<QHash<QString, QString>>();
    CredentialStore::setShared(std::make_unique<MemoryCredentialStore>(keychain));
    Launcher::setShared(std::make_unique<RecordingLauncher>());
    LocalNotifications::setShared(std::make_unique<RecordingLocalNotifications>());
    Clock::setCurrent(&clock);
    for (const QString &key : {LoginRecord::AccountKey, LoginRecord::PasswordKey, LoginRecord::LastTimeKey,
                               LoginRecord::AutoLoginKey, QStringLiteral("sleepTime")})
        UserDefaults::standard().removeObjectForKey(key);
    UserInfo::shareInstance()->stopEngines();
    PlatformRecorder::shared().clear();
}

void AppShellTest::TearDown()
{
    // The delegate goes first, while the shared objects it may use are still set.
    delegate.reset();
    StatusOverlay::dismiss();
    // Lets Qt run deferred deletions before the engines stop.
    QTest::qWait(20); // deferred deletions
    UserInfo::shareInstance()->stopEngines();
    Clock::setCurrent(nullptr);
    Launcher::setShared(nullptr);
    LocalNotifications::setShared(nullptr);
    CredentialStore::setShared(nullptr);
    StubServiceTest::TearDown();
}

void AppShellTest::storeLogin(const QString &account, const QString &password, qint64 ageSeconds, bool autoLogin)
{
    UserDefaults::standard().setObject(account, LoginRecord::AccountKey);
    // With ageSeconds 3600, the stored last time is one hour before the test clock's now.
    UserDefaults::standard().setObject(LoginRecord::dateText(clock.now().addSecs(-ageSeconds)),
                                       LoginRecord::LastTimeKey);
    UserDefaults::standard().setBool(autoLogin, LoginRecord::AutoLoginKey);
    // An empty password leaves the keychain as it was, and load still reads the key.
    if (!password.isEmpty())
        keychain->insert(LoginRecord::PasswordKey, password);
    CredentialStore::shared().load({LoginRecord::PasswordKey});
}

void AppShellTest::launch(const QVariantMap &options)
{
    delegate = std::make_unique<AppDelegate>();
    // A failure here ends only launch; the caller has to check for a fatal failure itself.
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions(options));
}

bool AppShellTest::waitForRoot(const std::function<bool()> &pred, int timeoutMs)
{
    return waitUntil(pred, timeoutMs);
}

ViewController *AppShellTest::root() const
{
    return delegate ? delegate->currentViewController() : nullptr;
}

ViewController *AppShellTest::topScreen() const
{
    ViewController *screen = root();
    // A navigation root yields its top screen. Any other root is returned as it is, and the result
    // is null before launch.
    if (auto *navigation = qobject_cast<NavigationController *>(screen))
        return navigation->topViewController();
    return screen;
}

bool AppShellTest::mainInterfaceShows() const
{
    return delegate && delegate->tabBarController() && root() == delegate->tabBarController();
}
