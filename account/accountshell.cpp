/*
 * Keeps the one registered AccountShell in an atomic pointer, and gives the non-pure members
 * fallbacks that only log, so a shell need override only what it can do.
 */
#include "account/accountshell.h"

#include "account/logging.h"
#include "foundation/screenkit/viewcontroller.h"

#include <atomic>

namespace {
std::atomic<AccountShell *> g_shell{nullptr};
}

AccountShell::~AccountShell()
{
    AccountShell *self = this;
    // Clears the registration only while it still points at this shell, so destroying an older
    // shell never unregisters a newer one.
    g_shell.compare_exchange_strong(self, nullptr);
}

AccountShell *AccountShell::current()
{
    return g_shell.load();
}

void AccountShell::setCurrent(AccountShell *shell)
{
    g_shell.store(shell);
}

void AccountShell::setCurrentViewController(ViewController *screen)
{
    qCWarning(lcShell) << "this shell shows no screens";
    // Ownership of the screen passes with the call, so a shell that will not show it must free it.
    delete screen;
}

void AccountShell::setCurrentMainViewDisplay()
{
    qCWarning(lcShell) << "this shell has no main interface";
}

void AccountShell::setCurrentMainViewDisplayAfter(double seconds)
{
    Q_UNUSED(seconds)
    setCurrentMainViewDisplay();
}

std::function<void()> AccountShell::pendingMainViewDisplay()
{
    // The closure calls the virtual member, so an override of setCurrentMainViewDisplay decides
    // what it does.
    return [this] { setCurrentMainViewDisplay(); };
}

void AccountShell::backToLoginView()
{
    qCWarning(lcShell) << "this shell has no login form";
}

void AccountShell::excuteExtendOperationWhileLoginSuccess() {}

void AccountShell::selectTab(int index)
{
    qCInfo(lcShell) << "this shell has no tabs to select" << index;
}
