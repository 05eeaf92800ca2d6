#pragma once

#include <QLoggingCategory>

// The log category of the tab bar and its controller: "twk.screenkit.tabbar", an area of the screen kit.
Q_DECLARE_LOGGING_CATEGORY(lcTabBar)
