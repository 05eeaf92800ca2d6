/*
 * Defines the tab bar's logging category declared in its header.
 */
#include "foundation/screenkit/tabbar/logging.h"

Q_LOGGING_CATEGORY(lcTabBar, "twk.screenkit.tabbar")
