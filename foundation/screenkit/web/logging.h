#pragma once

#include <QLoggingCategory>

// The log category of the web view and the web page screens: "twk.screenkit.web", an area of the screen kit.
Q_DECLARE_LOGGING_CATEGORY(lcWeb)
