/*
 * Defines the four platform log categories, binding each declared name to its dotted string.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcCredentials, "twk.platform.credentials")
Q_LOGGING_CATEGORY(lcDefaults, "twk.platform.defaults")
Q_LOGGING_CATEGORY(lcPhotoLibrary, "twk.platform.photos")
Q_LOGGING_CATEGORY(lcPlatform, "twk.platform.recorder")
