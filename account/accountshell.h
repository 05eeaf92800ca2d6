#pragma once

#include <QString>

#include <functional>

class ViewController;

// What the member state and the forced logout need from the application shell, which owns the
// window, its root screens, the tab bar and the status overlay. The application delegate
// implements it and registers itself at launch; tests register a recording one.
class AccountShell
{
public:
    // The analytics channel of this build.
    static constexpr const char *Channel = "tarnwick";

    virtual ~AccountShell();

    // Drops the main interface and makes the forced-logout screen the root.
    virtual void showAnOtherLoginView() = 0;

    // Shows the badge of the "我" tab when count is 1 or more, hides it otherwise. Does
    // nothing while the main interface does not exist.
    virtual void setMessageBadge(int count) = 0;

    // The window's status overlay.
    virtual void showErrorWithStatus(const QString &text) = 0;
    virtual void dismissStatusOverlay() = 0;

    // What the login screens ask of the shell. A shell that cannot do them only logs.
    // Makes the screen the window's root (the shell owns it from then on).
    virtual void setCurrentViewController(ViewController *screen);
    // Builds the main interface and makes it the root.
    virtual void setCurrentMainViewDisplay();
    // The same after a delay, unless a forced logout or a return to the login form came first.
    virtual void setCurrentMainViewDisplayAfter(double seconds);
    // A switch to the main interface to run later (when an alert closes, say): it does nothing
    // when a forced logout or a return to the login form came in between.
    virtual std::function<void()> pendingMainViewDisplay();
    // Makes a new login form the root, inside a navigation controller.
    virtual void backToLoginView();
    // The analytics login event.
    virtual void excuteExtendOperationWhileLoginSuccess();
    // Selects a tab of the main interface (QVTabBarController::setSelectedIndex). Does nothing
    // while the main interface does not exist.
    virtual void selectTab(int index);

    // The registered shell, or nullptr; registering nullptr removes it.
    static AccountShell *current();
    static void setCurrent(AccountShell *shell);
};
