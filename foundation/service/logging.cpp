/*
 * Defines the logging category that the service's network messages use.
 */
#include "foundation/service/logging.h"

Q_LOGGING_CATEGORY(lcService, "twk.service.net")
