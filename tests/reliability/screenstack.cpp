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
    switch (row) {
    case MalformedReply::CodeAsNumber:
    case MalformedReply::CodeNull:
    case MalformedReply::CodeMissing:
        return ExpectedOutcome::message(malformedReplyMessage());
    case MalformedReply::DataWrongType:
    case MalformedReply::LargeBody:
        return success;
    case MalformedReply::EmptyBody:
    case MalformedReply::SingleSpace:
    case MalformedReply::TopLevelArray:
    case MalformedReply::NotJson:
    case MalformedReply::Http500:
    case MalformedReply::WrongContentType:
    case MalformedReply::ConnectionReset:
    case MalformedReply::NoAnswer:
        return unreadable;
    }
    return ExpectedOutcome::silence();
}
