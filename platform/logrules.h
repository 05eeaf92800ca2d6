#pragma once

// The terminal stays quiet unless asked: the application's debug and info output (the platform
// layers' recordings, the scroll traces, the request log) shows only when verbose, or where
// QT_LOGGING_RULES switches it on (Qt applies those rules over these). Warnings always show.
void applyLogRules(bool verbose);
