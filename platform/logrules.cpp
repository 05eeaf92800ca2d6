/*
 * Sets Qt's filter rules so debug and info output of every twk category follows verbose.
 */
#include "platform/logrules.h"

#include <QLoggingCategory>

void applyLogRules(bool verbose)
{
    QLoggingCategory::setFilterRules(verbose ? QStringLiteral("twk.*.debug=true\ntwk.*.info=true")
                                             : QStringLiteral("twk.*.debug=false\ntwk.*.info=false"));
}
