/*
 * Keeps the current AccountShell in an atomic pointer that setCurrent writes and current reads.
 */
#include "app/account/accountshell.h"

#include <atomic>

namespace {
std::atomic<AccountShell *> g_shell{nullptr};
}

AccountShell::~AccountShell()
{
    AccountShell *self = this;
    // Clears the pointer only while it still names this shell, so a newer registration survives.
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
