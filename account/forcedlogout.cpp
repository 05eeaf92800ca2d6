/*
 * Carries out the forced logout. The optional overlay dismissal runs at once, in the caller.
 * Everything else is posted to the main thread, where the password is erased, the member state's
 * engines stop and the shell swaps in the forced-logout screen.
 */
#include "account/forcedlogout.h"

#include "account/accountshell.h"
#include "account/logging.h"
#include "account/loginrecord.h"
#include "account/userinfo.h"
#include "foundation/service/serviceenvelope.h"
#include "platform/dispatch.h"
#include "platform/userdefaults.h"

void eraseStoredPassword()
{
    LoginRecord::removePassword();
    UserDefaults &defaults = UserDefaults::standard();
    // The settings file is touched and written only when a value is present under the key, so the
    // usual case costs no write.
    if (defaults.objectForKey(LoginRecord::PasswordKey).isValid()) {
        defaults.removeObjectForKey(LoginRecord::PasswordKey);
        defaults.synchronize();
    }
}

void runForcedLogout(ForcedLogoutOverlay overlay)
{
    if (overlay == ForcedLogoutOverlay::Dismiss) {
        if (AccountShell *shell = AccountShell::current())
            shell->dismissStatusOverlay();
    }
    dispatchMain([] {
        qCInfo(lcLogout) << "the account is in use on another device: logging out";
        eraseStoredPassword();
        // Polling on with the old member id would only meet the same answer again.
        UserInfo::shareInstance()->stopEngines();
        if (AccountShell *shell = AccountShell::current())
            shell->showAnOtherLoginView();
        else
            qCWarning(lcLogout) << "no application shell to show the forced-logout screen";
    });
}

bool runForcedLogoutIfNeeded(const ServiceEnvelope &reply)
{
    if (!reply.isForcedLogout())
        return false;
    // This path always dismisses the overlay, and true tells the handler to go no further.
    runForcedLogout(ForcedLogoutOverlay::Dismiss);
    return true;
}
