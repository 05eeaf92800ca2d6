#pragma once

#include <QLoggingCategory>

// The log categories of the member and account screens, one per area, named "twk.account.<area>" so that
// QT_LOGGING_RULES can switch the whole library or one area.
Q_DECLARE_LOGGING_CATEGORY(lcLogin)
Q_DECLARE_LOGGING_CATEGORY(lcLogout)
Q_DECLARE_LOGGING_CATEGORY(lcMember)
Q_DECLARE_LOGGING_CATEGORY(lcPasswordChange)
Q_DECLARE_LOGGING_CATEGORY(lcRecovery)
Q_DECLARE_LOGGING_CATEGORY(lcRegister)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
Q_DECLARE_LOGGING_CATEGORY(lcSmsCode)
Q_DECLARE_LOGGING_CATEGORY(lcStart)
