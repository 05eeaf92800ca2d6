/*
 * Defines lcStub, declared in logging.h, as category "twk.stub.requests".
 */
#include "logging.h"

Q_LOGGING_CATEGORY(lcStub, "twk.stub.requests")
