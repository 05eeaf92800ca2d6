#pragma once

#include <QLoggingCategory>

// The log categories of the "我" tab's screens, one per area, named "twk.me.<area>" so that
// QT_LOGGING_RULES can switch the whole library or one area.
Q_DECLARE_LOGGING_CATEGORY(lcUserPage)
Q_DECLARE_LOGGING_CATEGORY(lcMessages)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcFeedback)
Q_DECLARE_LOGGING_CATEGORY(lcQQBinding)
Q_DECLARE_LOGGING_CATEGORY(lcProfile)
