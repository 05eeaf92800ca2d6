/*
 * Defines the six logging categories the header declares, one name per area under twk.me.
 */
#include "me/logging.h"

Q_LOGGING_CATEGORY(lcUserPage, "twk.me.userpage")
Q_LOGGING_CATEGORY(lcMessages, "twk.me.messages")
Q_LOGGING_CATEGORY(lcSettings, "twk.me.settings")
Q_LOGGING_CATEGORY(lcFeedback, "twk.me.feedback")
Q_LOGGING_CATEGORY(lcQQBinding, "twk.me.qqbinding")
Q_LOGGING_CATEGORY(lcProfile, "twk.me.profile")
