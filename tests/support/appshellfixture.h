#pragma once

#include "app/appdelegate.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "platform/clock.h"
#include "platform/hostavailability.h"
#include "support/screenfixture.h"

#include <QDateTime>

#include <memory>

// A launched application against the stub service, with the platform's twins: an in-memory
// keychain, a recording launcher and local notifications, and a clock the test moves. Nobody is
// logged in as a test starts; the application builds its own window.
class AppShellTest : public ScreenFixtureTest
{
protected:
    AppShellTest() : ScreenFixtureTest({.member = ScreenMember::LoggedOut, .window = ScreenWindow::None}) {}
    void SetUp() override;
    void TearDown() override;

    // The stored login record as an earlier run would have left it.
    void storeLogin(const QString &account, const QString &password, qint64 ageSeconds, bool autoLogin = true);
    void launch(const QVariantMap &options = {});
    // Waits out the launch image and the login that follows.
    bool waitForRoot(const std::function<bool()> &pred, int timeoutMs = 15000);
    // Waits until the root's navigation stack has ended its push or pop: a tap reaches the
    // screen on top from then on.
    bool waitForStackAtRest(int timeoutMs = 15000) const;

    ViewController *root() const;
    // The root, or the top screen of the root's navigation stack.
    ViewController *topScreen() const;
    template<class T>
    T *top() const
    {
        return qobject_cast<T *>(topScreen());
    }
    bool mainInterfaceShows() const;

    ManualClock clock{QDateTime::currentDateTime()};
    std::unique_ptr<AppDelegate> delegate;
};
