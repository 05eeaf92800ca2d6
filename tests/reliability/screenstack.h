#pragma once

#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "support/malformedreplies.h"

#include <memory>

class CustomViewController;

// A window whose navigation stack holds a plain screen and, once pushed, the screen under test;
// the stub's member logged in (no engines running) and the device identifier made, as the
// application has them at its first request.
struct ScreenStack
{
    ScreenStack();
    ~ScreenStack();

    // Pushes without animation and waits until the stack is at rest.
    void push(CustomViewController *screen);
    ViewController *top() const { return navigation->topViewController(); }

    std::unique_ptr<PhoneWindow> window;
    NavigationController *navigation = nullptr;
};

// What a handler of the form screens shows for a row: the row's success ("0000" with data it
// cannot use), the service's message where the row carries one, else what it shows for a reply
// it cannot read or a request that failed.
ExpectedOutcome outcomeByRow(MalformedReply row, const ExpectedOutcome &success, const ExpectedOutcome &unreadable);
