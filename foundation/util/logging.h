#pragma once

#include <QLoggingCategory>

// The log categories of the utilities, one per area, named "twk.util.<area>" so that
// QT_LOGGING_RULES can switch the whole library or one area.
Q_DECLARE_LOGGING_CATEGORY(lcArea)
Q_DECLARE_LOGGING_CATEGORY(lcCipher)
Q_DECLARE_LOGGING_CATEGORY(lcEmoji)
Q_DECLARE_LOGGING_CATEGORY(lcImage)
Q_DECLARE_LOGGING_CATEGORY(lcImageCache)
Q_DECLARE_LOGGING_CATEGORY(lcProbe)
Q_DECLARE_LOGGING_CATEGORY(lcText)
Q_DECLARE_LOGGING_CATEGORY(lcUpload)
Q_DECLARE_LOGGING_CATEGORY(lcUtil)
