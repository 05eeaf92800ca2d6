#pragma once

#include "support/malformedreplies.h"
#include "support/screenfixture.h"

// The screen fixture as a row's handler opens it: a window whose navigation stack holds a plain
// screen and, once pushed, the screen under test; the stub's member logged in.
struct ScreenStack : ScreenFixture
{
    ScreenStack() { openScreens(); }
};

// What a handler of the form screens shows for a row: the row's success ("0000" with data it
// cannot use), the service's message where the row carries one, else what it shows for a reply
// it cannot read or a request that failed.
ExpectedOutcome outcomeByRow(MalformedReply row, const ExpectedOutcome &success, const ExpectedOutcome &unreadable);
