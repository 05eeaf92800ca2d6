#pragma once

#include "support/malformedreplies.h"

#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"

#include <memory>

class CustomViewController;

// A window whose navigation stack holds a plain screen and, once pushed, the screen under test,
// with the member state's id set to the stub's member.
struct ScreenStack
{
    ScreenStack();
    ~ScreenStack();

    void push(CustomViewController *screen);
    ViewController *top() const { return navigation->topViewController(); }

    std::unique_ptr<PhoneWindow> window;
    NavigationController *navigation = nullptr;
};

using Stack = std::shared_ptr<std::unique_ptr<ScreenStack>>;

// A handler whose rows each run in a new stack, made before the row and dropped after it.
ReplyHandlerCase stackCase(const Stack &stack);

// What a screen's handler shows for a row: the row's success ("0000" with data it cannot use),
// the service's message where the row carries one, else what it shows for a reply it cannot
// read or a request that failed.
ExpectedOutcome outcomeByRow(MalformedReply row, const ExpectedOutcome &success, const ExpectedOutcome &unreadable);
