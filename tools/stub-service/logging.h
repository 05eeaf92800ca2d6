#pragma once

#include <QLoggingCategory>

// The log categories of the stub service, one per area, named "twk.stub.<area>" so that
// QT_LOGGING_RULES can switch the whole library or one area.
Q_DECLARE_LOGGING_CATEGORY(lcStub)
