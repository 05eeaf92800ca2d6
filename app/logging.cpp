/*
 * Defines the shell's two log categories under their twk.app names.
 */
#include "app/logging.h"

Q_LOGGING_CATEGORY(lcApp, "twk.app.delegate")
Q_LOGGING_CATEGORY(lcDocumentsServer, "twk.app.httpserver")
