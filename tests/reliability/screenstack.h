#pragma once

#include "app/account/memberrecords.h"
#include "app/account/userinfo.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/util/operatorcenter.h"
#include "support/malformedreplies.h"
#include "support/testenvironment.h"

#include <QTest>

#include <memory>
#include <optional>

// A window whose navigation stack holds a plain screen and, once pushed, the screen under test,
// for the member 10086 with the given card record (none unless given).
struct ScreenStack
{
    explicit ScreenStack(const std::optional<bankCardModel> &card = std::nullopt)
    {
        window = std::make_unique<PhoneWindow>();
        window->show();
        navigation = new NavigationController(new CustomViewController);
        window->setRootViewController(navigation);
        UserInfo *member = UserInfo::shareInstance();
        member->stopEngines();
        member->setUserId(QStringLiteral("10086"));
        member->setBankCardInfo(card);
        // Made once and kept in the settings, as the application does at its first request.
        OperatorCenter::shareInstance()->udid();
    }
    ~ScreenStack()
    {
        window.reset();
        QTest::qWait(20); // deferred deletions
        UserInfo::shareInstance()->setBankCardInfo(std::nullopt);
        UserInfo::shareInstance()->stopEngines();
    }

    void push(CustomViewController *screen)
    {
        navigation->pushViewController(screen, false);
        waitUntil([&] { return !navigation->isTransitioning(); });
    }
    ViewController *top() const { return navigation->topViewController(); }

    std::unique_ptr<PhoneWindow> window;
    NavigationController *navigation = nullptr;
};

// A row's stack, made before the row and dropped after it.
using ScreenStackHolder = std::shared_ptr<std::unique_ptr<ScreenStack>>;

// A handler whose set-up makes a new stack for each row and whose tear-down drops it.
inline ReplyHandlerCase screenStackCase(const ScreenStackHolder &stack,
                                        const std::optional<bankCardModel> &card = std::nullopt)
{
    ReplyHandlerCase handler;
    handler.setUp = [stack, card] { *stack = std::make_unique<ScreenStack>(card); };
    handler.tearDown = [stack] { stack->reset(); };
    return handler;
}
