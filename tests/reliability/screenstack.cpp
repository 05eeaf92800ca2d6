#include "screenstack.h"

#include "app/account/userinfo.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "support/testenvironment.h"

#include <QTest>

ScreenStack::ScreenStack()
{
    window = std::make_unique<PhoneWindow>();
    window->show();
    navigation = new NavigationController(new CustomViewController);
    window->setRootViewController(navigation);
    UserInfo *member = UserInfo::shareInstance();
    member->stopEngines();
    member->setUserId(QStringLiteral("10086"));
    // Made once and kept in the settings, as the application does at its first request.
    OperatorCenter::shareInstance()->udid();
}

ScreenStack::~ScreenStack()
{
    window.reset();
    QTest::qWait(20); // deferred deletions
    UserInfo::shareInstance()->stopEngines();
}

void ScreenStack::push(CustomViewController *screen)
{
    navigation->pushViewController(screen, false);
    waitUntil([&] { return !navigation->isTransitioning(); });
}

ExpectedOutcome outcomeByRow(MalformedReply row, const ExpectedOutcome &success, const ExpectedOutcome &unreadable)
{
    return outcomeByKind(row, success, unreadable, unreadable);
}
