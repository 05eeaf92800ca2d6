#pragma once

#include <QLoggingCategory>

// The log categories of the platform layers, one per area, named "twk.platform.<area>" so that
// QT_LOGGING_RULES can switch the whole library or one area.
Q_DECLARE_LOGGING_CATEGORY(lcCredentials)
Q_DECLARE_LOGGING_CATEGORY(lcDefaults)
Q_DECLARE_LOGGING_CATEGORY(lcPhotoLibrary)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
