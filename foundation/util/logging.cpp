/*
 * Defines the utilities' log categories declared in the header; each quoted name is the string
 * that logging rules match.
 */
#include "foundation/util/logging.h"

Q_LOGGING_CATEGORY(lcArea, "twk.util.area")
Q_LOGGING_CATEGORY(lcCipher, "twk.util.cipher")
Q_LOGGING_CATEGORY(lcEmoji, "twk.util.emoji")
Q_LOGGING_CATEGORY(lcImage, "twk.util.image")
Q_LOGGING_CATEGORY(lcImageCache, "twk.util.imagecache")
Q_LOGGING_CATEGORY(lcProbe, "twk.util.probe")
Q_LOGGING_CATEGORY(lcText, "twk.util.text")
Q_LOGGING_CATEGORY(lcUpload, "twk.util.upload")
Q_LOGGING_CATEGORY(lcUtil, "twk.util.center")
