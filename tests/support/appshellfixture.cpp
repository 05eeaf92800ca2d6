/*
 * Builds the fixture for a launched application. After the screen fixture's setup, the shared
 * launcher and local notifications become recording twins, the test clock becomes current, and any
 * stored sleep time and recorded platform calls are cleared. Teardown destroys the delegate and
 * closes the screens before it removes those shared objects. storeLogin writes what a past login
 * left behind, launch creates the delegate, and the root accessors read through the delegate and
 * return null before launch.
 */
#include "support/appshellfixture.h"

#include "account/loginrecord.h"
#include "platform/launcher.h"
#include "platform/localnotifications.h"
#include "platform/platformrecorder.h"
#include "platform/userdefaults.h"
#include "support/testenvironment.h"

void AppShellTest::SetUp()
{
    ScreenFixtureTest::SetUp();
    // If the base setup failed fatally, no shared platform objects are replaced.
    if (HasFatalFailure())
        return;
    Launcher::setShared(std::make_unique<RecordingLauncher>());
    LocalNotifications::setShared(std::make_unique<RecordingLocalNotifications>());
    Clock::setCurrent(&clock);
    UserDefaults::standard().removeObjectForKey(QStringLiteral("sleepTime"));
    PlatformRecorder::shared().clear();
}

void AppShellTest::TearDown()
{
    // The delegate goes first, while the clock and platform twins it was launched with still
    // exist.
    delegate.reset();
    closeScreens();
    Clock::setCurrent(nullptr);
    Launcher::setShared(nullptr);
    LocalNotifications::setShared(nullptr);
    ScreenFixtureTest::TearDown();
}

void AppShellTest::storeLogin(const QString &account, const QString &password, qint64 ageSeconds, bool autoLogin)
{
    UserDefaults::standard().setObject(account, LoginRecord::AccountKey);
    // The last login time is the test clock's now minus ageSeconds. For example, 3600 stores a
    // time one hour before the clock.
    UserDefaults::standard().setObject(LoginRecord::dateText(clock.now().addSecs(-ageSeconds)),
                                       LoginRecord::LastTimeKey);
    UserDefaults::standard().setBool(autoLogin, LoginRecord::AutoLoginKey);
    // An empty password leaves the keychain without an entry, but the credential store is still
    // reloaded from it.
    if (!password.isEmpty())
        keychain->insert(LoginRecord::PasswordKey, password);
    CredentialStore::shared().load({LoginRecord::PasswordKey});
}

void AppShellTest::launch(const QVariantMap &options)
{
    delegate = std::make_unique<AppDelegate>();
    // A failed assertion here only returns from launch, so the calling test goes on unless it
    // checks HasFatalFailure.
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions(options));
}

bool AppShellTest::waitForRoot(const std::function<bool()> &pred, int timeoutMs)
{
    return waitUntil(pred, timeoutMs);
}

bool AppShellTest::waitForStackAtRest(int timeoutMs) const
{
    return waitUntil(
        [this] {
            auto *navigation = qobject_cast<NavigationController *>(root());
            // A root that is not a navigation controller, or no root at all, counts as at rest.
            return !navigation || !navigation->isTransitioning();
        },
        timeoutMs);
}

ViewController *AppShellTest::root() const
{
    return delegate ? delegate->currentViewController() : nullptr;
}

ViewController *AppShellTest::topScreen() const
{
    ViewController *screen = root();
    if (auto *navigation = qobject_cast<NavigationController *>(screen))
        return navigation->topViewController();
    return screen;
}

bool AppShellTest::mainInterfaceShows() const
{
    // False before launch, and also while some other controller, such as the login screen, is the
    // root.
    return delegate && delegate->tabBarController() && root() == delegate->tabBarController();
}
