#pragma once

#include <QLoggingCategory>

// The log categories of the screen kit, one per area, named "twk.screenkit.<area>" so that
// QT_LOGGING_RULES can switch the whole library or one area.
Q_DECLARE_LOGGING_CATEGORY(lcAlbumPicker)
Q_DECLARE_LOGGING_CATEGORY(lcBundleImage)
Q_DECLARE_LOGGING_CATEGORY(lcModal)
Q_DECLARE_LOGGING_CATEGORY(lcPhotoAccess)
Q_DECLARE_LOGGING_CATEGORY(lcRefresh)
Q_DECLARE_LOGGING_CATEGORY(lcRemoteImage)
Q_DECLARE_LOGGING_CATEGORY(lcScreens)
Q_DECLARE_LOGGING_CATEGORY(lcScroll)
Q_DECLARE_LOGGING_CATEGORY(lcTable)
