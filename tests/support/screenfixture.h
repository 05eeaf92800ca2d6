#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "platform/credentialstore.h"
#include "support/servicetesting.h"

#include <QPointer>

#include <memory>

// Who the member state holds when a screen test starts.
enum class ScreenMember {
    // The stub's demo member (id "10086", number "13800138000"), its engines stopped and the
    // device identifier made, as the application has them at its first request after a login.
    LoggedIn,
    // Nobody: no id or number, no stored login record, the engines stopped.
    LoggedOut,
};

// What the phone window shows when a screen test starts.
enum class ScreenWindow {
    // A navigation stack over a plain first screen named "root".
    PlainRoot,
    // The window with no root yet: the test gives a stack of its own (showStack).
    WindowOnly,
    // No window: the application builds its own (a launched delegate).
    None,
};

struct ScreenFixtureOptions
{
    ScreenMember member = ScreenMember::LoggedIn;
    ScreenWindow window = ScreenWindow::PlainRoot;
    // The window made active, so that fields take the keyboard.
    bool activeWindow = false;
};

// What a screen needs around it: a keychain in memory as the credential store, a member, and
// the phone window with a navigation stack. Opened by a test (or a malformed-reply row) and
// closed after it: the answers left open are tapped away while the keychain is still in place,
// the window goes, the member's engines stop and the credential store is dropped.
class ScreenFixture
{
public:
    ScreenFixture() = default;
    ~ScreenFixture();
    ScreenFixture(const ScreenFixture &) = delete;
    ScreenFixture &operator=(const ScreenFixture &) = delete;

    // False (with a test failure) when the window would not become active.
    bool openScreens(const ScreenFixtureOptions &options = {});
    // Safe to call twice; the destructor calls it too.
    void closeScreens();

    // A new navigation stack over first, as the window's root.
    void showStack(ViewController *first);
    // Pushes without animation and waits until the stack is at rest.
    void push(CustomViewController *screen);
    ViewController *top() const { return navigation ? navigation->topViewController() : nullptr; }
    bool waitForRest(int timeoutMs = 15000) const;

    // The phone window (the fixture's, else the one the application built) in the gallery once
    // it is really shown: a status overlay that has closed has faded out first, while one still
    // open is pictured with the screen.
    void saveScreen(const QString &name) const;
    // A real tap on the left button of the screen's top bar.
    static void tapBack(QWidget *screen);

    MemoryCredentialStore::Backing keychain;
    std::unique_ptr<PhoneWindow> window;
    // The plain first screen (PlainRoot only).
    QPointer<CustomViewController> root;
    QPointer<NavigationController> navigation;

private:
    bool m_open = false;
};

// A gtest fixture over the stub service made clean (StubServiceTest) with a ScreenFixture
// opened as the options given to the constructor ask. A fixture with more to prepare calls this
// SetUp first and stops when it failed (HasFatalFailure).
class ScreenFixtureTest : public StubServiceTest, protected ScreenFixture
{
protected:
    explicit ScreenFixtureTest(const ScreenFixtureOptions &options = {}) : m_options(options) {}

    void SetUp() override;
    void TearDown() override;

private:
    ScreenFixtureOptions m_options;
};
