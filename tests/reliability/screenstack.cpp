/*
 * Builds a row's expected outcome, one text for both non-success slots.
 */
#include "screenstack.h"

ExpectedOutcome outcomeByRow(MalformedReply row, const ExpectedOutcome &success, const ExpectedOutcome &unreadable)
{
    return outcomeByKind(row, success, unreadable, unreadable);
}
