/*
 * Defines the log category that the web view and the web screens write to.
 */
#include "foundation/screenkit/web/logging.h"

Q_LOGGING_CATEGORY(lcWeb, "twk.screenkit.web")
