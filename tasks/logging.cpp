/*
 * Defines the task screens' log categories, one per area, each switched on or off by its
 * "twk.tasks" name.
 */
#include "tasks/logging.h"

Q_LOGGING_CATEGORY(lcTaskLinks, "twk.tasks.links")
Q_LOGGING_CATEGORY(lcTaskList, "twk.tasks.list")
Q_LOGGING_CATEGORY(lcTaskPage, "twk.tasks.page")
Q_LOGGING_CATEGORY(lcTaskPhotos, "twk.tasks.photos")
Q_LOGGING_CATEGORY(lcTaobaoAccounts, "twk.tasks.taobao")
Q_LOGGING_CATEGORY(lcTaskProgress, "twk.tasks.progress")
Q_LOGGING_CATEGORY(lcHomePage, "twk.tasks.home")
