/*
 * Defines the account library's logging categories, one for each area, all under twk.account.
 */
#include "app/account/logging.h"

Q_LOGGING_CATEGORY(lcLogin, "twk.account.login")
Q_LOGGING_CATEGORY(lcLogout, "twk.account.logout")
Q_LOGGING_CATEGORY(lcMember, "twk.account.member")
Q_LOGGING_CATEGORY(lcShell, "twk.account.shell")
Q_LOGGING_CATEGORY(lcStart, "twk.account.start")
