/*
 * Defines each category declared in logging.h with the string name that logging rules and message
 * output match against.
 */
#include "foundation/screenkit/logging.h"

Q_LOGGING_CATEGORY(lcAlbumPicker, "twk.screenkit.albumpicker")
Q_LOGGING_CATEGORY(lcBundleImage, "twk.screenkit.bundleimage")
Q_LOGGING_CATEGORY(lcModal, "twk.screenkit.modal")
Q_LOGGING_CATEGORY(lcPhotoAccess, "twk.screenkit.photoaccess")
Q_LOGGING_CATEGORY(lcRefresh, "twk.screenkit.refresh")
Q_LOGGING_CATEGORY(lcRemoteImage, "twk.screenkit.remoteimage")
Q_LOGGING_CATEGORY(lcScreens, "twk.screenkit.screens")
Q_LOGGING_CATEGORY(lcScroll, "twk.screenkit.scroll")
Q_LOGGING_CATEGORY(lcTable, "twk.screenkit.table")
