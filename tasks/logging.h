#pragma once

#include <QLoggingCategory>

// The log categories of the task screens, named "twk.tasks.<area>".
Q_DECLARE_LOGGING_CATEGORY(lcTaskLinks)
Q_DECLARE_LOGGING_CATEGORY(lcTaskList)
Q_DECLARE_LOGGING_CATEGORY(lcTaskPage)
Q_DECLARE_LOGGING_CATEGORY(lcTaskPhotos)
Q_DECLARE_LOGGING_CATEGORY(lcTaobaoAccounts)
Q_DECLARE_LOGGING_CATEGORY(lcTaskProgress)
Q_DECLARE_LOGGING_CATEGORY(lcHomePage)
