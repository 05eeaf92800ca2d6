#pragma once

#include <QLoggingCategory>

// The log categories of the application shell, one per area, named "twk.app.<area>" so that
// QT_LOGGING_RULES can switch the whole library or one area.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcDocumentsServer)
