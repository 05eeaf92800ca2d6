#include "account/logging.h"

// Defines the account area's log categories. Each variable name must match its
// Q_DECLARE_LOGGING_CATEGORY in the header so the declarations link to these definitions.
Q_LOGGING_CATEGORY(lcLogin, "twk.account.login")
Q_LOGGING_CATEGORY(lcLogout, "twk.account.logout")
Q_LOGGING_CATEGORY(lcMember, "twk.account.member")
Q_LOGGING_CATEGORY(lcPasswordChange, "twk.account.passwordchange")
Q_LOGGING_CATEGORY(lcRecovery, "twk.account.recovery")
Q_LOGGING_CATEGORY(lcRegister, "twk.account.register")
Q_LOGGING_CATEGORY(lcShell, "twk.account.shell")
Q_LOGGING_CATEGORY(lcSmsCode, "twk.account.smscode")
Q_LOGGING_CATEGORY(lcStart, "twk.account.start")
